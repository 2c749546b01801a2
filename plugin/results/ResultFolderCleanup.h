// Deletes the result folders that Exit queued: their three result files, then the folder itself
// once it is empty. A folder that still holds anything else keeps it and stays queued, to be tried
// again at the next tick.
#pragma once

// Runs on every tick of the timer window, after the view synchronisation.
void DeleteQueuedResults();

// At unload (the host closing, or the module unloaded): the result still shown in the palette ends
// with it as Exit ends it (its drawings close unsaved, its folder is queued when AutoDelete is on),
// and what is queued is deleted now, as no tick comes later. Without a palette (the console host)
// no result is shown in one, and its folder stays.
void DeleteResultsAtUnload();
