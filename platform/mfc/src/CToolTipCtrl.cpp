// Tool tips: the text of each tool goes on its window's widget, which Qt shows as its tip.
#include "afxcmn.h"

#include "QtText.h"
#include "WindowRecord.h"
#include "afxqt.h"

#include <algorithm>

using cadmfc::RecordOf;

// DestroyWindow already takes the tips away and empties the list, so the loop finds work only when
// tools remain although the handle is gone.
CToolTipCtrl::~CToolTipCtrl()
{
    if (m_hWnd) DestroyWindow();
    for (const Tool& tool : m_tools) Hide(tool);
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // Never shown itself: the tools' widgets show the tips.
    return CreateEx(0, AfxRegisterWndClass(0), _T(""), WS_POPUP | (style & ~WS_VISIBLE), CRect(0, 0, 0, 0), parent, 0);
}

// The tips come off the widgets before the list is cleared, because the list is the only record of
// which widgets carry them.
BOOL CToolTipCtrl::DestroyWindow()
{
    for (const Tool& tool : m_tools) Hide(tool);
    m_tools.clear();
    return CWnd::DestroyWindow();
}

// A tool is known by its window and id together. The pointer leads into m_tools, so it must not be
// kept across an added or removed tool.
CToolTipCtrl::Tool* CToolTipCtrl::Find(CWnd* window, UINT_PTR toolId)
{
    const HWND handle = window ? window->m_hWnd : nullptr;
    const auto found = std::find_if(m_tools.begin(), m_tools.end(),
                                    [&](const Tool& tool) { return tool.window == handle && tool.id == toolId; });
    return found == m_tools.end() ? nullptr : &*found;
}

// While the control is inactive an empty tip is set, but the tool keeps its text. A window without
// a widget is skipped.
void CToolTipCtrl::Show(const Tool& tool) const
{
    if (QWidget* widget = cadmfc::WidgetOf(tool.window)) widget->setToolTip(m_active ? cadmfc::ToQString(tool.text.GetString()) : QString());
}

void CToolTipCtrl::Hide(const Tool& tool) const
{
    if (QWidget* widget = cadmfc::WidgetOf(tool.window)) widget->setToolTip(QString());
}

BOOL CToolTipCtrl::AddTool(CWnd* window, LPCTSTR text, LPCRECT, UINT_PTR toolId)
{
    if (!RecordOf(m_hWnd) || !window || !RecordOf(window->m_hWnd)) return FALSE;
    // Adding a known pair again replaces its text, so the list holds no duplicates.
    if (Tool* existing = Find(window, toolId)) {
        existing->text = text;
        Show(*existing);
        return TRUE;
    }
    m_tools.push_back(Tool{window->m_hWnd, toolId, CString(text)});
    Show(m_tools.back());
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR toolId)
{
    const HWND handle = window ? window->m_hWnd : nullptr;
    const auto gone = std::remove_if(m_tools.begin(), m_tools.end(), [&](const Tool& tool) {
        if (tool.window != handle || tool.id != toolId) return false;
        // The tip is taken off while the entry can still name its window; the erase follows.
        Hide(tool);
        return true;
    });
    m_tools.erase(gone, m_tools.end());
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR toolId)
{
    if (Tool* tool = Find(window, toolId)) {
        tool->text = text;
        Show(*tool);
    }
}

void CToolTipCtrl::GetText(CString& text, CWnd* window, UINT_PTR toolId) const
{
    const Tool* tool = const_cast<CToolTipCtrl*>(this)->Find(window, toolId);
    // An unknown tool gives an empty text.
    text = tool ? tool->text : CString();
}

void CToolTipCtrl::Activate(BOOL activate)
{
    m_active = activate != FALSE;
    // Setting each tip again restores the stored texts, or blanks them, without touching the list.
    for (const Tool& tool : m_tools) Show(tool);
}

void CToolTipCtrl::RelayEvent(LPMSG) {}
