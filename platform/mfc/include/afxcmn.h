// CListCtrl: the list view in report mode (columns, rows of texts, selection). A click sends
// NM_CLICK to the parent after the click's selection has been made; a double click NM_DBLCLK.
#pragma once

#include "afxwnd.h"
#include "commctrl.h"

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
