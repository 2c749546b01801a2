// Builds a standard control (Button, Static, Edit, ListBox, SysListView32) as a Qt widget inside
// its parent window, with its styles, and wires the widget's signals to the notifications the
// platform sends the parent.
#pragma once

#include "WindowRecord.h"

#include <QRect>
#include <QString>

namespace cadmfc {

struct ControlDescription {
    QString className;
    std::basic_string<TCHAR> text;
    int textOrdinal = -1;  // image id of a picture or icon
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    QRect rect;                  // pixels, in the parent's client area
    HINSTANCE module = nullptr;  // where a picture's image is found
};

bool IsControlClass(const QString& className);
// The control's handle, or null when the class is not a control class or the parent is no window.
// A null object gives the control an object of the framework's own, of the control's class.
HWND CreateControl(const ControlDescription& description, HWND parent, CWnd* object);

}  // namespace cadmfc
