// The window functions by handle, for code that holds a handle and no object.
#include "winuser.h"

#include "WindowRecord.h"

#include <QApplication>
#include <QStyle>

// Answers calls made by handle in one of two ways: from the window's registry record, or by
// forwarding to the CWnd object found for the handle. Handles are never reused, so one whose
// record has ended keeps answering FALSE here.
BOOL IsWindow(HWND window)
{
    return cadmfc::RecordOf(window) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return cadmfc::Deliver(window, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* object = CWnd::FromHandle(window);
    return object ? object->PostMessage(message, wParam, lParam) : FALSE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    CWnd* object = CWnd::FromHandle(dialog);
    CWnd* control = object ? object->GetDlgItem(id) : nullptr;
    return control ? control->m_hWnd : nullptr;
}

int GetDlgCtrlID(HWND window)
{
    cadmfc::WindowRecord* record = cadmfc::RecordOf(window);
    // 0 is also a record's initial id, so this result alone does not tell an unknown handle from a
    // window without an id.
    return record ? record->id : 0;
}

HWND GetParent(HWND window)
{
    cadmfc::WindowRecord* record = cadmfc::RecordOf(window);
    // The record holds its parent as a plain handle, so it is looked up again: a parent whose
    // record has ended gives null, not a stale handle.
    return record && cadmfc::RecordOf(record->parent) ? record->parent : nullptr;
}

BOOL IsWindowVisible(HWND window)
{
    CWnd* object = CWnd::FromHandle(window);
    return object ? object->IsWindowVisible() : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    CWnd* object = CWnd::FromHandle(window);
    return object ? object->IsWindowEnabled() : FALSE;
}

int GetSystemMetrics(int index)
{
    // The metrics come from the application's style, so until a QApplication exists every index
    // answers 0, just as an unsupported one does.
    if (!QApplication::instance()) return 0;
    switch (index) {
    case SM_CXVSCROLL: return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CXEDGE: return QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    default: return 0;
    }
}

HWND GetFocus()
{
    CWnd* focus = CWnd::GetFocus();
    return focus ? focus->m_hWnd : nullptr;
}
