/*
 * Opens the two drawings of a comparison result, stores its rows and losses in the module's one
 * ResultState, and drives the palette, the document windows and the command line from there.
 * ShowCompareResult replaces the stored result before it calls the hooks, because these carry no
 * data and whoever answers them has to find the new rows in place. ZoomToResultRows and ExitResult
 * later work on that same state. Its document pointers can outlive their documents, so arranging,
 * zooming and leaving test them with IsDocumentOpen before use.
 */
#include "results/ResultPalette.h"

#include "module/ModuleStrings.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>
#include <aced.h>
#include <adslib.h>
#include <afxstr.h>
#include <dbmain.h>
#include <windows.h>

#include <algorithm>
#include <memory>

namespace {

// Its pointers are null until something is registered through PaletteHooks; the three wrappers
// below each test their own pointer, so a partly filled set works too.
ResultPaletteHooks g_hooks;

void ShowMessage(const TCHAR* text)
{
    if (g_hooks.showMessage) g_hooks.showMessage(text);
    else acutPrintf(_T("\n%s\n"), text);
}

void RowsChanged()
{
    if (g_hooks.rowsChanged) g_hooks.rowsChanged();
}

void ShowPalette(bool show)
{
    if (g_hooks.showPalette) g_hooks.showPalette(show);
}

// Clears only the stored name and redraws nothing. ZoomToRow then has no earlier entity to
// unhighlight, which matters once the drawing that held it may be gone.
void ForgetHighlight()
{
    acdbNameClear(TheResultState().highlighted);
}

// Rows printed on the command line at most; the rest are counted.
constexpr size_t kRowsPrinted = 100;

// Carries the path in and the document out through the single untyped pointer that
// executeInApplicationContext passes on. It lives on the stack of OpenResultDocument.
struct OpenRequest {
    const TCHAR* path;
    AcApDocument* opened;
};

void OpenInApplicationContext(void* data)
{
    auto* request = static_cast<OpenRequest*>(data);
    AcApDocument* previous = acDocManager->curDocument();
    // Both early returns leave request->opened null, which is how the caller learns of a failure.
    if (!acDocManager->isApplicationContext()) return;
    if (acDocManager->appContextOpenDocument(request->path) != Acad::eOk) return;
    // The new document is known only by being current after the open, so it is read before the
    // previous one is activated again.
    request->opened = acDocManager->curDocument();
    if (previous) acDocManager->activateDocument(previous, false);
}

void PrintResult(const std::vector<ResultRow>& rows, const TString& resultFilePath)
{
    size_t counts[3] = {0, 0, 0};
    for (const ResultRow& row : rows) {
        if (row.status == RESULT_SECTION_DIFF) ++counts[0];
        else if (row.status == RESULT_SECTION_DELETE) ++counts[1];
        else ++counts[2];
    }
    // The separator is kept. With no separator in the path, find_last_of gives npos, adding 1
    // wraps to 0, and the folder is empty.
    TString folder = resultFilePath.substr(0, resultFilePath.find_last_of(PATH_SEPARATOR) + 1);
    acutPrintf(ModuleString(IDS_RESULT_FOLDER).c_str(), folder.c_str());
    acutPrintf(ModuleString(IDS_RESULT_COUNTS).c_str(), static_cast<int>(counts[0]), static_cast<int>(counts[1]),
               static_cast<int>(counts[2]));
    const TString losses = ResultLossText(TheResultState().losses);
    if (!losses.empty()) {
        TString indented = _T("\n") + losses;
        // The search starts at 1 to skip the line feed just put in front, so the heading stays at
        // the margin and only the lines below it are indented: "H\nA" prints as "H" and then "
        // A".
        for (size_t at = indented.find(_T('\n'), 1); at != TString::npos; at = indented.find(_T('\n'), at + 1)) {
            indented.insert(at + 1, _T("  "));
        }
        // The text is passed as an argument and not as the format, so a percent sign in a type
        // name prints as it is.
        acutPrintf(_T("%s"), indented.c_str());
    }
    for (size_t i = 0; i < rows.size() && i < kRowsPrinted; ++i) {
        acutPrintf(_T("\n  %-6s %-8s %s"), rows[i].status.c_str(), rows[i].handle.c_str(), rows[i].typeName.c_str());
    }
    // With 130 rows, 100 are printed and this line reports the other 30.
    if (rows.size() > kRowsPrinted) {
        acutPrintf(ModuleString(IDS_RESULT_MORE_ROWS).c_str(), static_cast<int>(rows.size() - kRowsPrinted));
    }
    acutPrintf(_T("\n"));
}

}  // namespace

TString ResultLossText(const std::vector<ResultLoss>& losses)
{
    if (losses.empty()) return TString();
    TString text = ModuleString(IDS_RESULT_LOSSES);
    int number = 1;
    // Walks the drawings in the outer loop, so losses are grouped by drawing whatever their order
    // in the list. The number advances even for a drawing without losses: if only the new one has
    // some, its line still says 2.
    for (const TCHAR* drawing : {RESULT_KEY_OLD, RESULT_KEY_NEW}) {
        TString types;
        for (const ResultLoss& loss : losses) {
            if (loss.drawing != drawing) continue;
            if (!types.empty()) types += _T(", ");
            CString count;
            count.Format(_T("%u %s"), loss.count, loss.typeName.c_str());
            types += static_cast<const TCHAR*>(count);
        }
        if (!types.empty()) {
            CString line;
            line.Format(ModuleString(IDS_RESULT_LOSSES_OF_DRAWING).c_str(), number, types.c_str());
            text += _T("\n");
            text += static_cast<const TCHAR*>(line);
        }
        ++number;
    }
    return text;
}

bool IsDocumentOpen(const AcApDocument* document)
{
    if (!document) return false;
    // The pointer is only compared with those of the open documents and never dereferenced, so one
    // whose document has closed may be passed.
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
    ResultState& state = TheResultState();
    // Only the pointers are dropped here; drawings of an earlier result that are still open stay
    // open.
    state.pair = ResultPair();
    state.pendingDeleteQueue.clear();  // folders still waiting stay on disk
    state.pair.oldDocument = OpenResultDocument(oldResultPath);
    state.pair.newDocument = OpenResultDocument(newResultPath);
    state.rows.clear();
    ForgetHighlight();
    // The order of the sections fixes the row numbers, and ZoomToResultRows uses a selected number
    // directly as an index into state.rows.
    for (const TCHAR* section : {RESULT_SECTION_DIFF, RESULT_SECTION_DELETE, RESULT_SECTION_ADD}) {
        std::vector<ResultRow> rows = ReadResultSection(section, resultFilePath);
        state.rows.insert(state.rows.end(), rows.begin(), rows.end());
    }
    state.losses = ReadResultLosses(resultFilePath);
    state.resultFilePath = resultFilePath;
    RowsChanged();
    ShowPalette(true);
    ArrangeResultWindows(true);
    PrintResult(state.rows, state.resultFilePath);
}

void ArrangeResultWindows(bool sideBySide)
{
    const ResultPair& pair = TheResultState().pair;
    // Tiling needs both drawings; with either one closed the windows stay where they are.
    if (!IsDocumentOpen(pair.oldDocument) || !IsDocumentOpen(pair.newDocument)) return;
    AcApDocumentHost* host = acDocManager->host();
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!host || !host->documentWindowArea(left, top, right, bottom)) return;
    WindowRect oldRect{}, newRect{};
    ArrangedResultRects(left, top, right, bottom, sideBySide, oldRect, newRect);
    host->moveDocumentWindow(pair.oldDocument, oldRect.left, oldRect.top, oldRect.width, oldRect.height);
    // The new drawing's window ends up active.
    host->moveDocumentWindow(pair.newDocument, newRect.left, newRect.top, newRect.width, newRect.height);
}

void CloseDocumentWindows(AcApDocument* document)
{
    if (!document) return;
    if (AcApDocumentHost* host = acDocManager->host()) host->closeDocumentWindows(document);
    else acDocManager->closeDocument(document);
}

ResultPaletteHooks& PaletteHooks()
{
    return g_hooks;
}

void SetDocumentView(AcApDocument* document, const AcGePoint3d& centre, double height, double width)
{
    if (!document) return;
    // acedTrans and acedSetCurrentView act on the current document, so the target is made current
    // for these calls and the previous one is restored at the end.
    AcApDocument* previous = acDocManager->curDocument();
    if (!previous) return;
    acDocManager->setCurDocument(document, AcAp::kNone, false);
    ads_point world = {centre.x, centre.y, centre.z};
    ads_point display = {0, 0, 0};
    resbuf from, to;
    from.restype = to.restype = RTSHORT;
    // A view's centre is a 2D point in display coordinates, so the world point (code 0) is
    // converted to the display system (code 2) and its z is then dropped.
    from.resval.rint = 0;
    to.resval.rint = 2;
    acedTrans(world, &from, &to, 0, display);
    AcDbViewTableRecord view;
    view.setCenterPoint(AcGePoint2d(display[0], display[1]));
    view.setHeight(height);
    view.setWidth(width);
    acedSetCurrentView(&view, nullptr);
    acDocManager->setCurDocument(previous, AcAp::kNone, false);
}

namespace {

// One row: its drawing to the front, its entity highlighted and in view.
void ZoomToRow(AcApDocument* document, const ResultRow& row)
{
    // The lock is held until the end; no path returns between here and unlockDocument.
    acDocManager->lockDocument(document, AcAp::kWrite, nullptr, nullptr, true);
    // Must come before acdbHandEnt, which looks a handle up in the current drawing; the same
    // handle can exist in both result drawings.
    acDocManager->activateDocument(document);
    ads_name entityName;
    AcDbObjectId id;
    AcDbEntity* entity = nullptr;
    // Each step feeds the next. If one fails, the earlier highlight and the view stay as they
    // were.
    if (acdbHandEnt(row.handle.c_str(), entityName) == RTNORM && acdbGetObjectId(id, entityName) == RTNORM &&
        acdbOpenAcDbEntity(entity, id, AcDb::kForRead) == Acad::eOk) {
        ads_name& highlighted = TheResultState().highlighted;
        // Mode 4 takes the highlight off the earlier entity, mode 3 below puts it on this one.
        if (!acdbNameNil(highlighted)) acedRedraw(highlighted, 4);
        acedRedraw(entityName, 3);
        ads_name_set(entityName, highlighted);
        AcDbExtents extents;
        const bool bounded = entity->getGeomExtents(extents) == Acad::eOk;
        entity->close();
        if (bounded) {
            const AcGePoint3d& low = extents.minPoint();
            const AcGePoint3d& high = extents.maxPoint();
            AcGePoint3d centre((low.x + high.x) * 0.5, (low.y + high.y) * 0.5, (low.z + high.z) * 0.5);
            // Four times the entity's size leaves room around it: extents from (0,0) to (10,5)
            // give the centre (5,2.5), height 20 and width 40.
            double height = (high.y - low.y) * 4;
            double width = (high.x - low.x) * 4;
            // A point has no size: it is centred at the present scale.
            if (height == 0 && width == 0) height = document->view().height;
            SetDocumentView(document, centre, height, width);
        }
    }
    acDocManager->unlockDocument(document);
}

}  // namespace

bool ZoomToResultRows(const std::vector<int>& selectedRows)
{
    ResultState& state = TheResultState();
    std::vector<int> rows = selectedRows;
    std::sort(rows.begin(), rows.end());
    // The rows are visited one after another and each visit replaces the highlight, so of several
    // found entities the one with the highest row number ends up highlighted.
    for (int index : rows) {
        if (index < 0 || static_cast<size_t>(index) >= state.rows.size()) continue;
        const ResultRow row = state.rows[static_cast<size_t>(index)];
        AcApDocument* document = nullptr;
        // Changed and deleted entities are looked up in the old drawing, added ones in the new.
        // Another status leaves null, which IsDocumentOpen reports as not open.
        if (row.status == RESULT_SECTION_DIFF || row.status == RESULT_SECTION_DELETE) document = state.pair.oldDocument;
        else if (row.status == RESULT_SECTION_ADD) document = state.pair.newDocument;
        if (!IsDocumentOpen(document)) {
            ShowMessage(ModuleString(IDS_RESULT_ALREADY_CLOSED).c_str());
            // The list empties whole: its note of what was not read goes with its rows.
            state.rows.clear();
            state.losses.clear();
            ForgetHighlight();
            RowsChanged();
            return false;
        }
        ZoomToRow(document, row);
    }
    return true;
}

void ExitResult()
{
    ResultState& state = TheResultState();
    // Goes through the addresses of the two pointers, so that each can be set to null in the state
    // itself once its drawing is closed.
    for (AcApDocument** document : {&state.pair.oldDocument, &state.pair.newDocument}) {
        if (!IsDocumentOpen(*document)) continue;
        // Must precede the closing: with the modified flag cleared, the host has no changes to ask
        // about.
        acdbSetDbmod((*document)->database(), 0);
        CloseDocumentWindows(*document);
        *document = nullptr;
    }
    if (AcApDocumentHost* host = acDocManager->host()) host->maximizeActiveWindow();
    ShowPalette(false);
    const TString& path = state.resultFilePath;
    // The setting is read at the moment of leaving, so a change made while the result was shown
    // counts. For "/r/a/cmp.txt" the queue receives "/r/a/".
    if (ReadSettingInt(SETTING_AUTODELETE, kDefaultAutoDelete) != 0 && !path.empty()) {
        state.pendingDeleteQueue.push_back(path.substr(0, path.find_last_of(PATH_SEPARATOR) + 1));
    }
}

void ArrangedResultRects(int left, int top, int right, int bottom, bool sideBySide, WindowRect& oldRect,
                         WindowRect& newRect)
{
    // Both halves are rounded down: for left 0 and right 1001 each window is 500 wide, the new one
    // starts at 500, and the last pixel column stays uncovered.
    const int width = right - left;
    const int height = bottom - top;
    if (sideBySide) {
        oldRect = {left, top, width / 2, height};
        newRect = {left + width / 2, top, width / 2, height};
    } else {
        oldRect = {left, top, width, height / 2};
        newRect = {left, top + height / 2, width, height / 2};
    }
}
