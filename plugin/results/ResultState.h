// What the results keep while the module is loaded, in one object: the result being shown (its two
// drawings, its rows, its file and the highlighted entity), the result folders waiting for
// deletion and the last view copied between the two drawings. The module makes it when it is
// attached and drops it when it is detached; none of it is saved.
#pragma once

#include "resultfile/ResultFile.h"

#include <adslib.h>
#include <gepnt3d.h>
#include <standin_os.h>

#include <vector>

class AcApDocument;

// The two result drawings of the shown result, as host documents. An entry stays after the user
// has closed its drawing: every use asks IsDocumentOpen first.
struct ResultPair {
    AcApDocument* oldDocument = nullptr;  // "compare1.dwg"
    AcApDocument* newDocument = nullptr;  // "compare2.dwg"
};

// A drawing's view: centre in world coordinates, height and width in drawing units.
struct ViewRecord {
    AcGePoint3d centre;
    double height = 0;
    double width = 0;
};

struct ResultState {
    ResultPair pair;
    // The shown result's rows (DIFF, then DELETE, then ADD) and its "cmp.txt", empty until the
    // first result is shown.
    std::vector<ResultRow> rows;
    TString resultFilePath;
    // What the host could not read of the compared drawings (LOSS of the result file).
    std::vector<ResultLoss> losses;
    // The entity a row click highlighted; none while both are 0.
    ads_name highlighted = {0, 0};
    // Result folders, each ending in the separator.
    std::vector<TString> pendingDeleteQueue;
    // Never reset, not even by a new result.
    ViewRecord lastCopiedView;
};

// The module's one state.
ResultState& TheResultState();

ResultPair& CurrentResultPair();
const std::vector<ResultRow>& CurrentResultRows();
const std::vector<ResultLoss>& CurrentResultLosses();
// Result folders waiting for deletion: Exit appends, showing a result empties, the cleanup drains.
std::vector<TString>& PendingDeleteQueue();
ViewRecord& LastCopiedView();
