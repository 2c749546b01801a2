// The result being shown: its two result drawings open as documents and its differences as rows.
#pragma once

#include "results/ResultFile.h"

#include <TextConversion.h>

#include <vector>

class AcApDocument;

struct ResultPair {
    AcApDocument* oldDocument = nullptr;  // "compare1.dwg"
    AcApDocument* newDocument = nullptr;  // "compare2.dwg"
};

// Opens both result drawings, reads the rows (DIFF, then DELETE, then ADD) and shows them.
void ShowCompareResult(const TCHAR* oldResultPath, const TCHAR* newResultPath, const TCHAR* resultFilePath);
// Opens a drawing as a document in the application context; null when it cannot.
AcApDocument* OpenResultDocument(const TCHAR* path);
bool IsDocumentOpen(const AcApDocument* document);

ResultPair& CurrentResultPair();
const std::vector<ResultRow>& CurrentResultRows();
// Result folders waiting for deletion, each ending in the separator.
std::vector<TString>& PendingDeleteQueue();
