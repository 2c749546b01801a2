#include "results/ResultFolderCleanup.h"

#include "module/ModuleStrings.h"
#include "results/ResultDock.h"
#include "results/ResultPalette.h"
#include "results/ResultState.h"

#include <standin_os.h>
#include <windows.h>

void DeleteQueuedResults()
{
    std::vector<TString>& queue = PendingDeleteQueue();
    if (queue.empty()) return;
    const TString resultFiles[] = {ModuleString(IDS_RESULT_DRAWING1), ModuleString(IDS_RESULT_DRAWING2),
                                   ModuleString(IDS_RESULT_FILE)};
    for (size_t position = 0; position < queue.size();) {
        const TString folder = queue[position];
        // Only the files the compare job wrote, and only as plain files of the folder itself: a
        // link in their place, or the folder replaced by a link, leads nowhere (a file held open by
        // the host, or missing, is passed over silently).
        for (const TString& name : resultFiles) DeleteFileInFolder(folder.c_str(), name.c_str());
        // Removal takes only an empty folder, never a link to one. An entry whose folder is gone
        // already (the same folder queued twice, or removed by the user) is done as well.
        if (RemoveDirectory(folder.c_str()) || !PathFileExists(folder.c_str())) {
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(position));
        } else {
            ++position;
        }
    }
}

void DeleteResultsAtUnload()
{
    const ResultPair& pair = CurrentResultPair();
    if (ResultPaletteBar() && (pair.oldDocument || pair.newDocument)) ExitResult();
    DeleteQueuedResults();
}
