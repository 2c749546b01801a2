/*
 * Turns a list box on a Qt list widget into one whose items carry check boxes. Subclassing marks
 * the window's record as a check list and gives the present items their boxes; the list box code
 * reads that mark when it makes new items. Check and enabled states live in the Qt items
 * themselves, so the methods translate between Qt's values and the BST_ constants. An index
 * outside the list is ignored by the setters.
 */
#include "afxctrls.h"

#include "WindowRecord.h"

#include <QListWidget>

using cadmfc::QuietScope;
using cadmfc::WidgetAs;

namespace {

QListWidgetItem* ItemAt(HWND window, int index)
{
    auto* list = WidgetAs<QListWidget>(window);
    return list && index >= 0 && index < list->count() ? list->item(index) : nullptr;
}

}  // namespace

BOOL CCheckListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(_T("ListBox"), _T(""), style | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, rect, parent, id);
}

void CCheckListBox::PreSubclassWindow()
{
    // The list becomes a check list: every item, those already there too, gets its box.
    cadmfc::WindowRecord* record = cadmfc::RecordOf(m_hWnd);
    auto* list = WidgetAs<QListWidget>(m_hWnd);
    if (!record || !list) return;
    QuietScope quiet(m_hWnd);
    // The mark must be set on the record, not only on the items: NewItem in CListBox.cpp tests it
    // to give later items a box.
    record->checkList = true;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item that already has a check state keeps it.
        if (item->data(Qt::CheckStateRole).isNull()) item->setCheckState(Qt::Unchecked);
    }
}

void CCheckListBox::SetCheckStyle(UINT style)
{
    m_checkStyle = style;
    const bool threeState = style == BS_3STATE || style == BS_AUTO3STATE;
    if (auto* list = WidgetAs<QListWidget>(m_hWnd)) {
        QuietScope quiet(m_hWnd);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            // The tristate flag lets the user's clicks reach the partly checked state; the
            // two-state styles take it away again.
            item->setFlags(threeState ? item->flags() | Qt::ItemIsUserTristate : item->flags() & ~Qt::ItemIsUserTristate);
        }
    }
}

void CCheckListBox::SetCheck(int index, int check)
{
    QListWidgetItem* item = ItemAt(m_hWnd, index);
    if (!item) return;
    QuietScope quiet(m_hWnd);
    // A value other than checked or indeterminate unchecks the item.
    item->setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
}

int CCheckListBox::GetCheck(int index) const
{
    QListWidgetItem* item = ItemAt(m_hWnd, index);
    if (!item) return LB_ERR;
    switch (item->checkState()) {
    case Qt::Checked: return BST_CHECKED;
    case Qt::PartiallyChecked: return BST_INDETERMINATE;
    default: return BST_UNCHECKED;
    }
}

void CCheckListBox::Enable(int index, BOOL enabled)
{
    QListWidgetItem* item = ItemAt(m_hWnd, index);
    if (!item) return;
    QuietScope quiet(m_hWnd);
    // Only the enabled bit changes, so the check box and tristate flags stay.
    item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
}

BOOL CCheckListBox::IsEnabled(int index) const
{
    QListWidgetItem* item = ItemAt(m_hWnd, index);
    return item && (item->flags() & Qt::ItemIsEnabled) ? TRUE : FALSE;
}
