// The result being shown: its two result drawings open as documents and its differences as rows.
#pragma once

#include "results/ResultState.h"

#include <standin_os.h>

#include <vector>

class AcApDocument;
class AcGePoint3d;

// Opens both result drawings, reads the rows (DIFF, then DELETE, then ADD) and shows them.
void ShowCompareResult(const TCHAR* oldResultPath, const TCHAR* newResultPath, const TCHAR* resultFilePath);
// What the shown result says of entities the host could not read, and so did not compare: a
// heading and a line a drawing ("Drawing 1: 2 ACAD_TABLE, 15 MULTILEADER"), joined by line feeds;
// empty when nothing was lost.
TString ResultLossText(const std::vector<ResultLoss>& losses);
// Opens a drawing as a document in the application context; null when it cannot.
AcApDocument* OpenResultDocument(const TCHAR* path);
bool IsDocumentOpen(const AcApDocument* document);

// Sets the document's view without activating it: centre in world coordinates, height and width
// in drawing units.
void SetDocumentView(AcApDocument* document, const AcGePoint3d& centre, double height, double width);

// The row click: for every selected row in ascending order, brings its result drawing to the front,
// highlights the entity and zooms to it. A row whose drawing was closed shows the "already closed"
// message once, empties the list and ends the walk; false then.
bool ZoomToResultRows(const std::vector<int>& selectedRows);

// Exit: closes both result drawings without saving, and queues the result folder for deletion
// when AutoDelete is on.
void ExitResult();

// The window rectangles of the two result drawings when the area R is divided between them, side
// by side or one above the other (integer halves, as the windows are placed).
struct WindowRect {
    int left, top, width, height;
};
// Closes a document's windows as the user would, so that the host closes the drawing (without a
// question, once its modified flag is clear).
void CloseDocumentWindows(AcApDocument* document);

// Tiles the two result drawings' windows over the main frame's area: side by side, or stacked.
void ArrangeResultWindows(bool sideBySide);
void ArrangedResultRects(int left, int top, int right, int bottom, bool sideBySide, WindowRect& oldRect,
                         WindowRect& newRect);

// The palette's window registers what the logic needs of it: the message box, the list's refresh
// and showing or hiding the bar. The logic knows the window only through these, so the window
// depends on the logic and not the other way round. Without them (the console host) messages print
// on the command line.
struct ResultPaletteHooks {
    void (*showMessage)(const TCHAR* text) = nullptr;
    void (*rowsChanged)() = nullptr;
    void (*showPalette)(bool show) = nullptr;
};
ResultPaletteHooks& PaletteHooks();
