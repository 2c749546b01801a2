// What the framework knows of each live window: its handle, kind, Qt widget, the object that gets
// its messages, its parent and children (in creation order, which is the tab order), id, styles,
// text and timers. Handles are ids into the registry; a handle is never reused, so a stale one
// finds nothing.
#pragma once

#include "afxwnd.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;
class QTimer;

namespace cadmfc {

enum class WindowKind {
    Generic,
    Dialog,
    Frame,
    DockBar,
    Static,
    Picture,
    Icon,
    Line,
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    OwnerDrawButton,
    Edit,
    ListBox,
    ListView,
};

struct WindowTimer {
    std::unique_ptr<QTimer> timer;
    TIMERPROC callback = nullptr;
};

struct WindowRecord {
    HWND handle = nullptr;
    WindowKind kind = WindowKind::Generic;
    QPointer<QWidget> widget;  // the client area: children go here, this is what paints
    QPointer<QWidget> outer;   // what is shown, moved and destroyed: the widget, or the dock around it
    CWnd* object = nullptr;    // the object that gets the messages
    std::unique_ptr<CWnd> ownObject;  // the framework's own object for a control built from a template
    HWND parent = nullptr;
    std::vector<HWND> children;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::basic_string<TCHAR> text;
    HINSTANCE resourceModule = nullptr;  // where the window's template came from
    HFONT font = nullptr;     // the font WM_SETFONT gave (the sender's), or ownFont
    HFONT ownFont = nullptr;  // made when WM_GETFONT found none set; goes with the record
    bool cursorSet = false;   // a WM_SETCURSOR handler's cursor is on the widget
    std::map<UINT_PTR, WindowTimer> timers;

    // Dialogs.
    int baseUnitX = 0;
    int baseUnitY = 0;
    int defaultId = IDOK;
    QEventLoop* modalLoop = nullptr;

    // While the framework itself changes the control, it sends no notification (as the platform
    // sends none for SetCheck, SetCurSel and the like).
    int quiet = 0;
    // While the framework feeds the widget an input event of its own making.
    bool synthesising = false;
    bool checkList = false;
};

class WindowRegistry {
public:
    static WindowRegistry& Instance();

    // Registers a window and binds the widget's destruction to the record's end.
    WindowRecord& Add(WindowKind kind, QWidget* widget, QWidget* outer, CWnd* object, HWND parent);
    WindowRecord* Find(HWND window);
    WindowRecord* FindByWidget(const QWidget* widget);
    // Ends the record of the window and of its children: their objects lose their handles, the
    // timers stop. The widget is not touched.
    void Forget(HWND window);

private:
    std::map<uintptr_t, std::unique_ptr<WindowRecord>> m_records;
    uintptr_t m_next = 0x10000;
};

inline WindowRecord* RecordOf(HWND window) { return WindowRegistry::Instance().Find(window); }

// Delivers a message to the window's object, as SendMessage does; fromQt marks input that the
// widget itself has received and handles by itself once the map has seen it.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool fromQt = false);
bool CurrentMessageFromQt();
const MSG* CurrentMessageOrNull();
// WM_COMMAND with the control's id and the code, to the control's parent.
void NotifyParent(HWND control, UINT code);
// WM_NOTIFY with the header filled from the control, to the control's parent.
LRESULT NotifyParent(HWND control, NMHDR& header);

// A record's widget as a given Qt class, or null.
template <typename Widget>
Widget* WidgetAs(HWND window)
{
    WindowRecord* record = RecordOf(window);
    return record ? qobject_cast<Widget*>(record->widget.data()) : nullptr;
}

// RAII: no notifications from this control while the framework changes it.
class QuietScope {
public:
    explicit QuietScope(HWND window) : m_window(window)
    {
        if (WindowRecord* record = RecordOf(m_window)) ++record->quiet;
    }
    ~QuietScope()
    {
        if (WindowRecord* record = RecordOf(m_window)) --record->quiet;
    }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    HWND m_window;
};

}  // namespace cadmfc
