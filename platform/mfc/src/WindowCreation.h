// The common end of every window's creation: WM_CREATE, and the window shown when its style says.
#pragma once

#include "WindowRecord.h"

#include <QString>

namespace cadmfc {

// Sends WM_CREATE with the creation parameters; -1 from the window destroys it and answers false.
bool SendCreate(HWND window, LPCTSTR className, LPCTSTR windowName, LPVOID param);
// Names AfxRegisterWndClass gave out, and the framework's own window classes.
bool IsWindowClassRegistered(const QString& className);
// Top-level windows are owned by the top-level window of their parent, if any.
QWidget* OwnerWidgetFor(CWnd* parent);

}  // namespace cadmfc
