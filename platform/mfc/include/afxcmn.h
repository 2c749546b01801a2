// CListCtrl: the list view in report mode (columns, rows of texts, selection). A click sends
// NM_CLICK to the parent after the click's selection has been made; a double click NM_DBLCLK.
// CToolTipCtrl: the tips that show while the pointer rests on a window.
#pragma once

#include "afxwnd.h"
#include "commctrl.h"

#include <vector>

typedef struct __POSITION {
    int unused;
}* POSITION;

class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Columns: inserting at or past the end appends. Returns the new column's index, -1 on failure.
    int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    int InsertColumn(int column, const LVCOLUMN* column_);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    // The width of the text in the list's font, in pixels (a cell needs some more for its margins).
    int GetStringWidth(LPCTSTR text) const;

    // Rows: the index of the inserted row (a position past the end appends), -1 on failure.
    int InsertItem(int item, LPCTSTR text);
    int InsertItem(const LVITEM* item);
    BOOL SetItemText(int item, int subItem, LPCTSTR text);
    CString GetItemText(int item, int subItem) const;
    // Copies the cell into the buffer, cut to bufferSize - 1 characters; returns the length copied.
    int GetItemText(int item, int subItem, LPTSTR buffer, int bufferSize) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;

    // Selection and focus.
    UINT GetSelectedCount() const;
    // The next row after start (-1: from the first) that has the state asked for (LVNI_SELECTED,
    // LVNI_FOCUSED, LVNI_ALL); -1 when there is none.
    int GetNextItem(int start, int flags) const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& position) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    BOOL EnsureVisible(int item, BOOL partialOk);

    DWORD SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const;
};

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02

// Each tool is a window whose tip is the tool's text. The tip control is a hidden window of its
// own; destroying it (or the object) takes its tips off the tools.
class CToolTipCtrl : public CWnd {
public:
    ~CToolTipCtrl() override;
    BOOL Create(CWnd* parent, DWORD style = 0);
    BOOL DestroyWindow() override;

    // The window shows the text while the pointer rests on it (the rectangle, where given, is its
    // whole client area here). FALSE for a window that does not exist, or before Create.
    BOOL AddTool(CWnd* window, LPCTSTR text, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* window, UINT_PTR toolId = 0);
    void UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR toolId = 0);
    void GetText(CString& text, CWnd* window, UINT_PTR toolId = 0) const;
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    // An inactive control shows no tips.
    void Activate(BOOL activate);
    // The platform's tips learn of the pointer from the messages relayed to them; here the tool
    // windows see the pointer themselves, so a relayed message needs nothing more.
    void RelayEvent(LPMSG message);

private:
    struct Tool {
        HWND window;
        UINT_PTR id;
        CString text;
    };
    Tool* Find(CWnd* window, UINT_PTR toolId);
    void Show(const Tool& tool) const;
    void Hide(const Tool& tool) const;

    std::vector<Tool> m_tools;
    bool m_active = true;
};
