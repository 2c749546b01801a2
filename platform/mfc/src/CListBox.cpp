// CListBox on a Qt list widget. Changes made through these calls send no notification, as on
// the platform; only the user's selection reports LBN_SELCHANGE.
#include "afxctrls.h"

#include "QtText.h"
#include "standin_os.h"
#include "WindowRecord.h"

#include <QListWidget>

#include <memory>

using cadmfc::QuietScope;
using cadmfc::WidgetAs;

namespace {

// A role above Qt::UserRole keeps the caller's value apart from the text and check state that Qt
// stores in the same item.
constexpr int kDataRole = Qt::UserRole + 1;

// Null stands for both a window that is no list and an index out of range, so callers need one
// test for either.
QListWidgetItem* ItemAt(HWND window, int index)
{
    auto* list = WidgetAs<QListWidget>(window);
    return list && index >= 0 && index < list->count() ? list->item(index) : nullptr;
}

// An item as the list's kind wants it: with a check box in a check list.
QListWidgetItem* NewItem(HWND window, LPCTSTR text)
{
    auto* item = new QListWidgetItem(cadmfc::ToQString(text));
    cadmfc::WindowRecord* record = cadmfc::RecordOf(window);
    if (record && record->checkList) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows its box only once it has a check state, so the flag alone would not be
        // enough.
        item->setCheckState(Qt::Unchecked);
    }
    return item;
}

}  // namespace

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(_T("ListBox"), _T(""), style, rect, parent, id);
}

int CListBox::AddString(LPCTSTR text)
{
    auto* list = WidgetAs<QListWidget>(m_hWnd);
    if (!list || !text) return LB_ERR;
    QuietScope quiet(m_hWnd);
    QListWidgetItem* item = NewItem(m_hWnd, text);
    // The list owns the item from here on.
    list->addItem(item);
    return list->row(item);
}

int CListBox::InsertString(int index, LPCTSTR text)
{
    auto* list = WidgetAs<QListWidget>(m_hWnd);
    // An index equal to the count is allowed and appends. The checks come before NewItem, so no
    // item is made that the list would not take.
    if (!list || !text || index > list->count()) return LB_ERR;
    QuietScope quiet(m_hWnd);
    // A negative index appends: with three items, -1 inserts at 3.
    const int at = index < 0 ? list->count() : index;
    list->insertItem(at, NewItem(m_hWnd, text));
    return at;
}

int CListBox::DeleteString(UINT index)
{
    auto* list = WidgetAs<QListWidget>(m_hWnd);
    if (!list || static_cast<int>(index) >= list->count()) return LB_ERR;
    QuietScope quiet(m_hWnd);
    // takeItem gives up the list's ownership, so the pointer here deletes the item. The answer is
    // the number of items left.
    std::unique_ptr<QListWidgetItem> taken(list->takeItem(static_cast<int>(index)));
    return list->count();
}

void CListBox::ResetContent()
{
    if (auto* list = WidgetAs<QListWidget>(m_hWnd)) {
        QuietScope quiet(m_hWnd);
        list->clear();
    }
}

int CListBox::GetCount() const
{
    auto* list = WidgetAs<QListWidget>(m_hWnd);
    return list ? list->count() : LB_ERR;
}

int CListBox::GetText(int index, LPTSTR buffer) const
{
    QListWidgetItem* item = ItemAt(m_hWnd, index);
    if (!item || !buffer) return LB_ERR;
    // The caller's buffer holds GetTextLen + 1 characters, as the platform requires.
    const std::basic_string<TCHAR> text = cadmfc::FromQString(item->text());
    text.copy(buffer, text.size());
    // The copy above writes no terminator, so it is added here. The returned length does not count
    // it.
    buffer[text.size()] = 0;
    return static_cast<int>(text.size());
}

void CListBox::GetText(int index, CString& text) const
{
    QListWidgetItem* item = ItemAt(m_hWnd, index);
    // A bad index empties the caller's string and leaves no old text in it.
    text = item ? CString(cadmfc::FromQString(item->text())) : CString();
}

int CListBox::GetTextLen(int index) const
{
    QListWidgetItem* item = ItemAt(m_hWnd, index);
    // Measured after the conversion to TCHAR, so it matches what GetText writes, even where that
    // differs from Qt's own length.
    return item ? static_cast<int>(cadmfc::FromQString(item->text()).size()) : LB_ERR;
}

int CListBox::GetCurSel() const
{
    auto* list = WidgetAs<QListWidget>(m_hWnd);
    if (!list) return LB_ERR;
    // Qt keeps the current item and the selection apart: an item can be current without being
    // selected, and that counts as no selection here.
    return list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : LB_ERR;
}

int CListBox::SetCurSel(int index)
{
    auto* list = WidgetAs<QListWidget>(m_hWnd);
    if (!list) return LB_ERR;
    QuietScope quiet(m_hWnd);
    if (index < 0 || index >= list->count()) {
        // Both calls are needed, since the current row and the selection are separate in Qt.
        list->setCurrentRow(-1);
        list->clearSelection();
        // -1 clears the selection and answers LB_ERR, as the platform does.
        return LB_ERR;
    }
    list->setCurrentRow(index);
    return index;
}

int CListBox::GetSel(int index) const
{
    QListWidgetItem* item = ItemAt(m_hWnd, index);
    return item ? (item->isSelected() ? 1 : 0) : LB_ERR;
}

int CListBox::SetSel(int index, BOOL select)
{
    auto* list = WidgetAs<QListWidget>(m_hWnd);
    if (!list) return LB_ERR;
    QuietScope quiet(m_hWnd);
    if (index == -1) {
        // Index -1 applies the change to every item.
        for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(select);
        return LB_OKAY;
    }
    QListWidgetItem* item = ItemAt(m_hWnd, index);
    if (!item) return LB_ERR;
    item->setSelected(select);
    return LB_OKAY;
}

int CListBox::GetSelCount() const
{
    auto* list = WidgetAs<QListWidget>(m_hWnd);
    return list ? static_cast<int>(list->selectedItems().size()) : LB_ERR;
}

DWORD_PTR CListBox::GetItemData(int index) const
{
    QListWidgetItem* item = ItemAt(m_hWnd, index);
    // An item without stored data gives 0 and a bad index gives LB_ERR cast to the unsigned type.
    // Data equal to that value cannot be told from an error.
    return item ? static_cast<DWORD_PTR>(item->data(kDataRole).toULongLong()) : static_cast<DWORD_PTR>(LB_ERR);
}

int CListBox::SetItemData(int index, DWORD_PTR data)
{
    QListWidgetItem* item = ItemAt(m_hWnd, index);
    if (!item) return LB_ERR;
    QuietScope quiet(m_hWnd);
    item->setData(kDataRole, QVariant::fromValue<qulonglong>(data));
    return LB_OKAY;
}

int CListBox::FindStringExact(int startAfter, LPCTSTR text) const
{
    auto* list = WidgetAs<QListWidget>(m_hWnd);
    if (!list || !text) return LB_ERR;
    const QString wanted = cadmfc::ToQString(text);
    const int count = list->count();
    for (int step = 1; step <= count; ++step) {
        // The search begins after the given item, wraps round and tries that item last: with five
        // items and a start of 2 the order is 3, 4, 0, 1, 2. A negative start begins at item 0. An
        // empty list never gets here, so there is no division by zero.
        const int index = ((startAfter < 0 ? -1 : startAfter) + step) % count;
        if (list->item(index)->text().compare(wanted, Qt::CaseInsensitive) == 0) return index;
    }
    return LB_ERR;
}
