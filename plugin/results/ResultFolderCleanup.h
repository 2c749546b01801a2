// Deletes the result folders that Exit queued: their three result files, then the folder itself
// once it is empty. A folder that still holds anything else keeps it and stays queued, to be tried
// again at the next tick.
#pragma once

// Runs on every tick of the timer window, after the view synchronisation.
void DeleteQueuedResults();
