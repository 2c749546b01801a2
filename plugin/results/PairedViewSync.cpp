#include "results/PairedViewSync.h"

#include "module/ZoomTracker.h"
#include "results/ResultPalette.h"

#include <acdocman.h>
#include <aced.h>
#include <adslib.h>
#include <windows.h>

#include <cmath>

namespace {

bool Same(double a, double b)
{
    return std::fabs(a - b) < kViewTolerance;
}

bool SameView(const ViewRecord& a, const ViewRecord& b)
{
    return Same(a.centre.x, b.centre.x) && Same(a.centre.y, b.centre.y) && Same(a.centre.z, b.centre.z) &&
           Same(a.height, b.height) && Same(a.width, b.width);
}

bool MiddleButtonHeld()
{
    return (GetAsyncKeyState(VK_MBUTTON) & 0x8000) != 0;
}

}  // namespace

bool GetCurrentView(ViewRecord& view)
{
    view = ViewRecord();
    resbuf size, centre, screen;
    if (acedGetVar(ACRX_T("VIEWSIZE"), &size) != RTNORM || acedGetVar(ACRX_T("VIEWCTR"), &centre) != RTNORM ||
        acedGetVar(ACRX_T("SCREENSIZE"), &screen) != RTNORM) {
        return false;
    }
    // No window to speak of (minimised, or not laid out yet): its width in drawing units would
    // be infinite, and copying that would wreck the other drawing's view.
    if (!(screen.resval.rpoint[1] > 0)) return false;
    ads_point world = {0, 0, 0};
    acdbUcs2Wcs(centre.resval.rpoint, world, 0);
    view.centre = AcGePoint3d(world[0], world[1], world[2]);
    view.height = size.resval.rreal;
    view.width = size.resval.rreal * screen.resval.rpoint[0] / screen.resval.rpoint[1];
    return true;
}

void SyncResultViews()
{
    const ResultPair& pair = CurrentResultPair();
    if (!pair.oldDocument || !pair.newDocument) return;
    if (!IsDocumentOpen(pair.oldDocument) || !IsDocumentOpen(pair.newDocument)) return;
    AcApDocument* current = acDocManager->curDocument();
    if (current != pair.oldDocument && current != pair.newDocument) return;
    // Mid-zoom or mid-pan: the other drawing follows the final view, not every step on the way.
    if (IsZoomActive() || MiddleButtonHeld()) return;
    ViewRecord view;
    if (!GetCurrentView(view)) return;
    ViewRecord& last = LastCopiedView();
    if (SameView(view, last)) return;
    last = view;
    AcApDocument* target = current == pair.oldDocument ? pair.newDocument : pair.oldDocument;
    SetDocumentView(target, last.centre, last.height, last.width);
}
