/*
 * One shared event filter finds the record behind a watched widget and delivers the matching
 * window message to its object. Mouse input first walks the pre-translation chain, a move then
 * asks for a cursor, and only after that is the message itself delivered. Handlers may end the
 * window on the way, so code after a delivery goes by the handle and looks the record up again. A
 * true answer keeps the event from Qt; false lets the widget handle it as well.
 */
#include "WindowEvents.h"

#include "CursorRequest.h"
#include "WindowRecord.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>

namespace cadmfc {
namespace {

// Qt's buttons() is the state after the event, so a left press with Shift gives MK_LBUTTON |
// MK_SHIFT (1 | 4 = 5), while the left release no longer carries MK_LBUTTON.
WPARAM KeyFlags(const QMouseEvent& event)
{
    WPARAM flags = 0;
    if (event.buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
    if (event.buttons() & Qt::RightButton) flags |= MK_RBUTTON;
    if (event.buttons() & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (event.modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// Only these kinds get WM_SIZE from the filter; a resize of any other kind stays with Qt alone.
bool SizesItsContent(WindowKind kind)
{
    return kind == WindowKind::Dialog || kind == WindowKind::Generic || kind == WindowKind::DockBar ||
           kind == WindowKind::Frame;
}

// Enter runs the default button (or IDOK), Esc IDCANCEL, as the platform's dialog manager does.
bool DialogKey(WindowRecord& dialog, QKeyEvent& event)
{
    UINT id = 0;
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        id = static_cast<UINT>(dialog.defaultId);
    } else if (event.key() == Qt::Key_Escape) {
        id = IDCANCEL;
    } else {
        return false;
    }
    // Stays null when no child has the id; the command is then still sent, with a null control.
    // Among children sharing the id, the last one created wins.
    HWND button = nullptr;
    for (HWND child : dialog.children) {
        WindowRecord* record = RecordOf(child);
        if (record && record->id == static_cast<int>(id)) button = child;
    }
    // A disabled button runs no command, yet the key counts as used, so Qt does not act on it
    // either.
    if (WindowRecord* record = RecordOf(button); record && record->widget && !record->widget->isEnabled()) return true;
    Deliver(dialog.handle, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
}

// As the platform's message loop does before dispatching input: the window and then each of its
// parents may take the message (PreTranslateMessage answers TRUE), and then nobody else sees it.
bool PreTranslated(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const QPoint& global)
{
    MSG translated{window, message, wParam, lParam, static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch()),
                   POINT{global.x(), global.y()}};
    // A window without an object is passed over but its parents are still asked; the walk ends at
    // the first handle without a record, such as a top-level window's null parent.
    for (HWND at = window; WindowRecord* record = RecordOf(at); at = record->parent) {
        if (record->object && record->object->PreTranslateMessage(&translated)) return true;
    }
    return false;
}

// WM_SETCURSOR for the window under the pointer: a handler that sets a cursor puts it on the
// widget; once no handler does, the widget's own cursor comes back.
void AskForCursor(HWND window, QWidget& widget)
{
    CursorRequest request;
    LRESULT handled = FALSE;
    {
        CursorRequestScope scope(request);
        handled = Deliver(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), true);
    }
    // The handler may have ended the window, so neither the record nor the widget is touched
    // before this fresh lookup.
    WindowRecord* record = RecordOf(window);
    if (!record) return;
    // Both are needed: a handler that answers TRUE without setting a cursor counts as none.
    if (handled && request.set) {
        widget.setCursor(CursorShapeOf(request.cursor));
        record->cursorSet = true;
    } else if (record->cursorSet) {
        // Done only when a handler's cursor was placed earlier, so a cursor the widget got in
        // another way survives ordinary moves.
        widget.unsetCursor();
        record->cursorSet = false;
    }
}

}  // namespace

WindowEvents& WindowEvents::Instance()
{
    static WindowEvents events;
    return events;
}

void WindowEvents::Watch(QWidget* widget)
{
    widget->installEventFilter(&Instance());
}

bool WindowEvents::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    WindowRecord* record = WindowRegistry::Instance().FindByWidget(widget);
    // Events the framework feeds to the widget itself must not come back as messages.
    if (!record || record->synthesising) return false;
    const HWND handle = record->handle;
    switch (event->type()) {
    case QEvent::Resize: {
        if (!SizesItsContent(record->kind)) return false;
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        // Width goes in the low word and height in the high word: 640 x 480 travels as 0x01E00280.
        Deliver(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.width(), size.height()), true);
        return false;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        UINT message = WM_MOUSEMOVE;
        if (event->type() != QEvent::MouseMove) {
            // Presses and releases of other buttons send no message and go straight to Qt.
            if (mouse->button() != Qt::LeftButton) return false;
            message = event->type() == QEvent::MouseButtonPress ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        }
        const QPoint at = mouse->position().toPoint();
        if (PreTranslated(handle, message, KeyFlags(*mouse), MAKELPARAM(at.x(), at.y()), mouse->globalPosition().toPoint())) {
            return true;
        }
        if (message == WM_MOUSEMOVE) {
            AskForCursor(handle, *widget);
            // The cursor handler may have ended the window; there is then nobody to deliver the
            // move to.
            if (!RecordOf(handle)) return false;
        }
        Deliver(handle, message, KeyFlags(*mouse), MAKELPARAM(at.x(), at.y()), true);
        // A static text that asks for it reports clicks to its parent.
        record = RecordOf(handle);
        // Qt sends the release to the widget that took the press even when the pointer has left
        // it, so a click counts only when the release lies inside.
        if (record && message == WM_LBUTTONUP && record->kind == WindowKind::Static && (record->style & SS_NOTIFY) &&
            widget->rect().contains(at)) {
            NotifyParent(handle, STN_CLICKED);
        }
        return false;
    }
    case QEvent::Close: {
        if (!widget->isWindow()) return false;
        // The window decides: a dialog cancels, another window destroys itself.
        event->ignore();
        // With the event ignored and withheld from Qt, the widget stays open unless the WM_CLOSE
        // handler closes it.
        Deliver(handle, WM_CLOSE, 0, 0, true);
        return true;
    }
    case QEvent::KeyPress:
        // Qt passes a key that a child widget ignores up to its parent, so the dialog sees Enter
        // or Esc only when the focused control did not take it.
        if (record->kind != WindowKind::Dialog) return false;
        return DialogKey(*record, *static_cast<QKeyEvent*>(event));
    default:
        return false;
    }
}

}  // namespace cadmfc
