// CListCtrl in report mode on a Qt tree widget without a tree: rows of cells, one per column.
#include "afxcmn.h"

#include "ControlWidgets.h"
#include "QtText.h"
#include "standin_os.h"
#include "WindowRecord.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <memory>

using cadmfc::QuietScope;
using cadmfc::WidgetAs;

namespace {

// Each row's item data sits in its first cell under this role, apart from the text and alignment
// that Qt keeps under roles of its own.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr const char* kExtendedStyleProperty = "cadmfc.listExStyle";

QTreeWidget* ViewOf(HWND window) { return WidgetAs<QTreeWidget>(window); }

// Null stands for a negative row, a row past the end and a window without a view alike. A caller
// that gets a row back may therefore use ViewOf without testing it again.
QTreeWidgetItem* RowAt(HWND window, int row)
{
    QTreeWidget* view = ViewOf(window);
    return view && row >= 0 && row < view->topLevelItemCount() ? view->topLevelItem(row) : nullptr;
}

// Only the justification bits count, so other format flags may be set as well; whatever is neither
// right nor centre becomes left.
Qt::Alignment AlignmentOf(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(_T("SysListView32"), _T(""), style, rect, parent, id);
}

// A column past the end is appended: with 3 columns, asking for 7 inserts at 3 and returns 3.
// Callers should go on with the returned index. The last parameter is ignored.
int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int)
{
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view || column < 0) return -1;
    QuietScope quiet(m_hWnd);
    const int count = view->columnCount();
    const int at = std::min(column, count);
    if (at < count) {
        // Inserting in front of existing columns goes through the model so that those from this
        // index on move right; appending only has to raise the count.
        view->model()->insertColumn(at);
    } else {
        view->setColumnCount(count + 1);
    }
    QTreeWidgetItem* header = view->headerItem();
    header->setText(at, cadmfc::ToQString(heading));
    header->setTextAlignment(at, AlignmentOf(format));
    // Alignment is kept per cell, so rows already in the list need it set here. Rows added later
    // copy it from the header in InsertItem.
    for (int row = 0; row < view->topLevelItemCount(); ++row) view->topLevelItem(row)->setTextAlignment(at, AlignmentOf(format));
    // Zero is a real width; a negative one leaves the width Qt gave the column.
    if (width >= 0) view->setColumnWidth(at, width);
    return at;
}

// A field whose mask bit is clear is not read. Its default goes on instead: empty heading, left
// alignment, and -1 for a width left to Qt.
int CListCtrl::InsertColumn(int column, const LVCOLUMN* description)
{
    if (!description) return -1;
    return InsertColumn(column, (description->mask & LVCF_TEXT) ? description->pszText : _T(""),
                        (description->mask & LVCF_FMT) ? description->fmt : LVCFMT_LEFT,
                        (description->mask & LVCF_WIDTH) ? description->cx : -1);
}

// FALSE also covers a removal that the model itself refuses.
BOOL CListCtrl::DeleteColumn(int column)
{
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view || column < 0 || column >= view->columnCount()) return FALSE;
    QuietScope quiet(m_hWnd);
    return view->model()->removeColumn(column) ? TRUE : FALSE;
}

int CListCtrl::GetColumnCount() const
{
    QTreeWidget* view = ViewOf(m_hWnd);
    return view ? view->columnCount() : 0;
}

int CListCtrl::GetColumnWidth(int column) const
{
    QTreeWidget* view = ViewOf(m_hWnd);
    return view && column >= 0 && column < view->columnCount() ? view->columnWidth(column) : 0;
}

// Zero is accepted, but negative widths are refused, which includes the platform's LVSCW_AUTOSIZE
// values.
BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view || column < 0 || column >= view->columnCount() || width < 0) return FALSE;
    view->setColumnWidth(column, width);
    return TRUE;
}

// The result is the bare text in the view's font, in pixels, with no allowance for cell margins.
int CListCtrl::GetStringWidth(LPCTSTR text) const
{
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view || !text) return 0;
    return view->fontMetrics().horizontalAdvance(cadmfc::ToQString(text));
}

// The index is cut to the row count: item 9 in a list of 4 rows is inserted at 4, and 4 is
// returned. The text goes into the first column; the other cells start empty.
int CListCtrl::InsertItem(int item, LPCTSTR text)
{
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view || item < 0) return -1;
    QuietScope quiet(m_hWnd);
    const int at = std::min(item, view->topLevelItemCount());
    auto row = std::make_unique<QTreeWidgetItem>();
    // Leaving out the editable flag, which Qt sets by default, keeps users from typing into cells;
    // drag, drop and check flags are dropped too.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    for (int column = 0; column < view->columnCount(); ++column) {
        row->setTextAlignment(column, static_cast<Qt::Alignment>(view->headerItem()->textAlignment(column)));
    }
    if (view->columnCount() > 0) row->setText(0, cadmfc::ToQString(text));
    // The view owns the row from here on, so the smart pointer has to let go of it.
    view->insertTopLevelItem(at, row.release());
    return at;
}

int CListCtrl::InsertItem(const LVITEM* item)
{
    if (!item) return -1;
    const int row = InsertItem(item->iItem, (item->mask & LVIF_TEXT) && item->pszText ? item->pszText : _T(""));
    if (row < 0) return -1;
    // The returned row is used, not iItem, because the insertion may have cut the index to the end
    // of the list.
    if (item->mask & LVIF_PARAM) SetItemData(row, static_cast<DWORD_PTR>(item->lParam));
    if (item->mask & LVIF_STATE) SetItemState(row, item->state, item->stateMask);
    return row;
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text)
{
    QTreeWidgetItem* row = RowAt(m_hWnd, item);
    QTreeWidget* view = ViewOf(m_hWnd);
    // The row test comes first: a null view gives a null row, so columnCount is not reached
    // without a view.
    if (!row || subItem < 0 || subItem >= view->columnCount()) return FALSE;
    QuietScope quiet(m_hWnd);
    row->setText(subItem, cadmfc::ToQString(text));
    return TRUE;
}

// A bad row or column gives an empty string, which can't be told from an empty cell.
CString CListCtrl::GetItemText(int item, int subItem) const
{
    QTreeWidgetItem* row = RowAt(m_hWnd, item);
    if (!row || subItem < 0 || subItem >= ViewOf(m_hWnd)->columnCount()) return CString();
    return CString(cadmfc::FromQString(row->text(subItem)));
}

int CListCtrl::GetItemText(int item, int subItem, LPTSTR buffer, int bufferSize) const
{
    // A negative size must be stopped here, as the cast to size_t would turn it into a huge one.
    if (!buffer || bufferSize <= 0) return 0;
    const CString text = GetItemText(item, subItem);
    return static_cast<int>(cadtext::CopyToBuffer(text.str(), buffer, static_cast<size_t>(bufferSize)));
}

BOOL CListCtrl::DeleteItem(int item)
{
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!RowAt(m_hWnd, item)) return FALSE;
    QuietScope quiet(m_hWnd);
    // Taking the item out hands its ownership to this pointer, which deletes it on return, before
    // quiet ends. Later rows move up by one, so row 3 becomes row 2 when row 2 goes.
    std::unique_ptr<QTreeWidgetItem> taken(view->takeTopLevelItem(item));
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view) return FALSE;
    QuietScope quiet(m_hWnd);
    // This removes the rows but keeps the header, so the columns stay.
    view->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    QTreeWidget* view = ViewOf(m_hWnd);
    return view ? view->topLevelItemCount() : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data)
{
    QTreeWidgetItem* row = RowAt(m_hWnd, item);
    if (!row) return FALSE;
    QuietScope quiet(m_hWnd);
    row->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

// Zero is returned for a bad row as well as for a row whose data was not set.
DWORD_PTR CListCtrl::GetItemData(int item) const
{
    QTreeWidgetItem* row = RowAt(m_hWnd, item);
    return row ? static_cast<DWORD_PTR>(row->data(0, kDataRole).toULongLong()) : 0;
}

UINT CListCtrl::GetSelectedCount() const
{
    QTreeWidget* view = ViewOf(m_hWnd);
    return view ? static_cast<UINT>(view->selectedItems().size()) : 0;
}

// The search begins after start, so -1 includes row 0. When both flags are given a row must meet
// both; with neither, the next row is returned. With rows 1 and 4 selected, LVNI_SELECTED from -1
// gives 1, from 1 gives 4 and from 4 gives -1.
int CListCtrl::GetNextItem(int start, int flags) const
{
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view) return -1;
    for (int row = std::max(start + 1, 0); row < view->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = view->topLevelItem(row);
        const bool selected = item->isSelected();
        const bool focused = view->currentItem() == item;
        if ((flags & LVNI_SELECTED) && !selected) continue;
        if ((flags & LVNI_FOCUSED) && !focused) continue;
        return row;
    }
    return -1;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    // A position is the row plus one, so that null ends the walk.
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(first + 1));
}

// Returns the row the position names and moves the position on. With rows 1 and 4 selected, the
// walk starts at position 2, returns 1 and leaves 5, then returns 4 and leaves null. The position
// must not be null on entry. It holds a row number, so inserting or deleting rows during the walk
// changes which row it means.
int CListCtrl::GetNextSelectedItem(POSITION& position) const
{
    const int row = static_cast<int>(reinterpret_cast<intptr_t>(position)) - 1;
    const int next = GetNextItem(row, LVNI_SELECTED);
    position = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
    return row;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view) return FALSE;
    QuietScope quiet(m_hWnd);
    // Row -1 means every row, as on the platform.
    const int first = item < 0 ? 0 : item;
    const int last = item < 0 ? view->topLevelItemCount() - 1 : item;
    // For row -1 this test passes even in an empty list; last is then -1, the loop does not run
    // and the result is TRUE.
    if (item >= view->topLevelItemCount()) return FALSE;
    for (int row = first; row <= last; ++row) {
        QTreeWidgetItem* entry = view->topLevelItem(row);
        // The mask chooses what changes and the state gives the new value: a selected bit in the
        // mask alone deselects the row.
        if (mask & LVIS_SELECTED) entry->setSelected(state & LVIS_SELECTED);
        // NoUpdate moves the focus without touching the selection. Focus is only given here, not
        // taken away, and for row -1 it ends on the last row.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) view->setCurrentItem(entry, 0, QItemSelectionModel::NoUpdate);
    }
    return TRUE;
}

// Selection and focus are the two states reported; other bits in the mask come back as zero.
UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    QTreeWidgetItem* row = RowAt(m_hWnd, item);
    if (!row) return 0;
    UINT state = 0;
    if (row->isSelected()) state |= LVIS_SELECTED;
    if (ViewOf(m_hWnd)->currentItem() == row) state |= LVIS_FOCUSED;
    return state & mask;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL)
{
    QTreeWidgetItem* row = RowAt(m_hWnd, item);
    if (!row) return FALSE;
    ViewOf(m_hWnd)->scrollToItem(row);
    return TRUE;
}

// The new style replaces the old one whole, so a caller that wants to add a flag must combine it
// with GetExtendedStyle first.
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle)
{
    QTreeWidget* view = ViewOf(m_hWnd);
    if (!view) return 0;
    // This must be read before the property is overwritten, since the caller gets the earlier
    // style back.
    const DWORD before = GetExtendedStyle();
    view->setProperty(kExtendedStyleProperty, QVariant::fromValue<uint>(exStyle));
    // Rows are always selected whole here; grid lines are the only look that changes.
    view->setStyleSheet((exStyle & LVS_EX_GRIDLINES) ? QStringLiteral("QTreeView::item { border-bottom: 1px solid palette(mid); border-right: 1px solid palette(mid); }") : QString());
    return before;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    QTreeWidget* view = ViewOf(m_hWnd);
    // A property that was not set yet reads as 0, meaning no extended styles.
    return view ? static_cast<DWORD>(view->property(kExtendedStyleProperty).toUInt()) : 0;
}
