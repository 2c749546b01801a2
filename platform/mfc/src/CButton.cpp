// CStatic and CButton: creation, check states, and the owner-drawn button's draw request.
#include "afxctrls.h"

#include "DeviceContext.h"
#include "WindowRecord.h"

#include <QAbstractButton>
#include <QPushButton>

using cadmfc::RecordOf;

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The window class name passed here is what selects the kind of control.
    return CWnd::Create(_T("Static"), text, style, rect, parent, id);
}

BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(_T("Button"), caption, style, rect, parent, id);
}

int CButton::GetCheck() const
{
    // The check state is held by the window, not by this object, so it is asked for by message.
    // The cast is needed because SendMessage is not const.
    return static_cast<int>(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK));
}

void CButton::SetCheck(int check)
{
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

UINT CButton::GetState() const
{
    cadmfc::WindowRecord* record = RecordOf(m_hWnd);
    auto* button = record ? qobject_cast<QAbstractButton*>(record->widget.data()) : nullptr;
    if (!button) return 0;
    // The check value sits in the lowest bits and the flags are added above it: checked (1),
    // pressed (4) and focused (8) give 13. A handle without a button gives 0.
    UINT state = static_cast<UINT>(GetCheck());
    if (button->isDown()) state |= BST_PUSHED;
    if (button->hasFocus()) state |= BST_FOCUS;
    return state;
}

void CButton::SetState(BOOL highlight)
{
    cadmfc::WindowRecord* record = RecordOf(m_hWnd);
    // This changes only the pressed look; setDown does not cause a click.
    if (auto* button = record ? qobject_cast<QAbstractButton*>(record->widget.data()) : nullptr) button->setDown(highlight != FALSE);
}

UINT CButton::GetButtonStyle() const
{
    cadmfc::WindowRecord* record = RecordOf(m_hWnd);
    // The low 16 bits hold the button's own styles, the high 16 the general window styles, which
    // are left out.
    return record ? static_cast<UINT>(record->style & 0xFFFF) : 0;
}

void CButton::SetButtonStyle(UINT style, BOOL redraw)
{
    cadmfc::WindowRecord* record = RecordOf(m_hWnd);
    if (!record) return;
    // Only the low word is replaced: 0x50010000 with the style 0x0001 becomes 0x50010001, so the
    // general window styles survive.
    record->style = (record->style & ~0xFFFFu) | (style & 0xFFFF);
    // Only the default-button look can change on a push button; its kind stays.
    if (auto* push = qobject_cast<QPushButton*>(record->widget.data())) push->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    if (redraw) Invalidate();
}

void CButton::DrawItem(LPDRAWITEMSTRUCT draw)
{
    // A class that asks to draw itself and does not: a plain face, so the button is not invisible.
    if (CDC* dc = draw ? CDC::FromHandle(draw->hDC) : nullptr) dc->FillSolidRect(&draw->rcItem, GetSysColor(COLOR_BTNFACE));
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // The caller may pass no result. Returning TRUE reports the message as handled, so the
        // base class never sees WM_DRAWITEM.
        if (result) *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}
