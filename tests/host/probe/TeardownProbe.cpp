// A process whose first touch of the host is the zoom tracker, which then ends the usual way: the
// static objects go in the reverse order of their making, and the tracker leaves the editor in its
// destructor. Exits with 0 when the tracker worked and the end was clean. Its test runs it with the
// C library's freed memory scribbled over, so that a call into host services that are gone by then
// crashes instead of reading what the memory happened to keep.
#include "module/ZoomTracker.h"

#include <aced.h>

int main()
{
    if (!ZoomTracker()) return 2;
    acedEditor->sendCommandWillStart(ACRX_T("ZOOM"));
    if (!IsZoomActive()) return 3;
    acedEditor->sendCommandEnded(ACRX_T("ZOOM"));
    if (IsZoomActive()) return 4;
    return 0;
}
