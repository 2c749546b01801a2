// While WM_SETCURSOR is being handled, SetCursor names the cursor of the window under the pointer
// instead of one for the whole application; the framework then puts it on that window's widget.
#pragma once

#include "windef.h"

#include <Qt>

namespace cadmfc {

struct CursorRequest {
    bool set = false;
    HCURSOR cursor = nullptr;
};

// Makes SetCursor answer the request for the scope's lifetime (nested requests stack).
class CursorRequestScope {
public:
    explicit CursorRequestScope(CursorRequest& request);
    ~CursorRequestScope();
    CursorRequestScope(const CursorRequestScope&) = delete;
    CursorRequestScope& operator=(const CursorRequestScope&) = delete;

private:
    CursorRequest* m_outer;
};

// The Qt shape of a cursor handle; a null handle is no cursor at all (a blank pointer).
Qt::CursorShape CursorShapeOf(HCURSOR cursor);

}  // namespace cadmfc
