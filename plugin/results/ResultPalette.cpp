#include "results/ResultPalette.h"

#include <acdocman.h>
#include <aced.h>
#include <windows.h>

#include <memory>

namespace {

ResultPair g_resultPair;
std::vector<ResultRow> g_rows;
TString g_resultFilePath;

// Rows printed on the command line at most; the rest are counted.
constexpr size_t kRowsPrinted = 100;

struct OpenRequest {
    const TCHAR* path;
    AcApDocument* opened;
};

void OpenInApplicationContext(void* data)
{
    auto* request = static_cast<OpenRequest*>(data);
    AcApDocument* previous = acDocManager->curDocument();
    if (!acDocManager->isApplicationContext()) return;
    if (acDocManager->appContextOpenDocument(request->path) != Acad::eOk) return;
    request->opened = acDocManager->curDocument();
    if (previous) acDocManager->activateDocument(previous, false);
}

void PrintResult(const TString& resultFilePath)
{
    size_t counts[3] = {0, 0, 0};
    for (const ResultRow& row : g_rows) {
        if (row.status == RESULT_SECTION_DIFF) ++counts[0];
        else if (row.status == RESULT_SECTION_DELETE) ++counts[1];
        else ++counts[2];
    }
    TString folder = resultFilePath.substr(0, resultFilePath.find_last_of(PATH_SEPARATOR) + 1);
    acutPrintf(_T("\nResult folder: %s"), folder.c_str());
    acutPrintf(_T("\n%d modified, %d deleted, %d added."), static_cast<int>(counts[0]), static_cast<int>(counts[1]),
               static_cast<int>(counts[2]));
    for (size_t i = 0; i < g_rows.size() && i < kRowsPrinted; ++i) {
        acutPrintf(_T("\n  %-6s %-8s %s"), g_rows[i].status.c_str(), g_rows[i].handle.c_str(), g_rows[i].typeName.c_str());
    }
    if (g_rows.size() > kRowsPrinted) acutPrintf(_T("\n  ... and %d more"), static_cast<int>(g_rows.size() - kRowsPrinted));
    acutPrintf(_T("\n"));
}

}  // namespace

ResultPair& CurrentResultPair()
{
    return g_resultPair;
}

const std::vector<ResultRow>& CurrentResultRows()
{
    return g_rows;
}

std::vector<TString>& PendingDeleteQueue()
{
    static std::vector<TString> queue;
    return queue;
}

bool IsDocumentOpen(const AcApDocument* document)
{
    if (!document) return false;
    std::unique_ptr<AcApDocumentIterator> it(acDocManager->newAcApDocumentIterator());
    for (; it && !it->done(); it->step()) {
        if (it->document() == document) return true;
    }
    return false;
}

AcApDocument* OpenResultDocument(const TCHAR* path)
{
    OpenRequest request{path, nullptr};
    acDocManager->executeInApplicationContext(&OpenInApplicationContext, &request);
    return request.opened;
}

void ShowCompareResult(const TCHAR* oldResultPath, const TCHAR* newResultPath, const TCHAR* resultFilePath)
{
    if (!oldResultPath || !*oldResultPath || !newResultPath || !*newResultPath || !resultFilePath || !*resultFilePath) {
        return;
    }
    g_resultPair = ResultPair();
    PendingDeleteQueue().clear();  // folders still waiting stay on disk
    g_resultPair.oldDocument = OpenResultDocument(oldResultPath);
    g_resultPair.newDocument = OpenResultDocument(newResultPath);
    g_rows.clear();
    for (const TCHAR* section : {RESULT_SECTION_DIFF, RESULT_SECTION_DELETE, RESULT_SECTION_ADD}) {
        std::vector<ResultRow> rows = ReadResultSection(section, resultFilePath);
        g_rows.insert(g_rows.end(), rows.begin(), rows.end());
    }
    g_resultFilePath = resultFilePath;
    PrintResult(g_resultFilePath);
}
