#include "ControlWidgets.h"

#include "DeviceContext.h"
#include "WindowRecord.h"
#include "afxqt.h"
#include "commctrl.h"

#include <QMouseEvent>
#include <QPainter>

namespace cadmfc {

void OwnerDrawButton::paintEvent(QPaintEvent*)
{
    const HWND handle = HandleOf(this);
    WindowRecord* record = RecordOf(handle);
    if (!record || !record->parent) return;
    QPainter painter(this);
    DeviceContext context(painter);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_BUTTON;
    draw.CtlID = static_cast<UINT>(record->id);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = (isDown() ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
    draw.hwndItem = handle;
    draw.hDC = context.Handle();
    draw.rcItem = RECT{0, 0, width(), height()};
    // The owner draws; a button it does not handle is drawn by its own object (DrawItem).
    Deliver(record->parent, WM_DRAWITEM, static_cast<WPARAM>(record->id), reinterpret_cast<LPARAM>(&draw));
}

void CheckBoxWidget::nextCheckState()
{
    if (m_toggles) QCheckBox::nextCheckState();
}

void ListViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) NotifyClick(NM_CLICK, event->position().toPoint());
}

void ListViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) NotifyClick(NM_DBLCLK, event->position().toPoint());
}

void ListViewWidget::NotifyClick(UINT code, const QPoint& position)
{
    const HWND handle = HandleOf(this);
    if (!handle) return;
    NMITEMACTIVATE click{};
    click.hdr.code = code;
    const QModelIndex index = indexAt(position);
    click.iItem = index.isValid() ? index.row() : -1;
    click.iSubItem = index.isValid() ? index.column() : 0;
    // The position in the list's client area, the header included, as the platform reports it.
    const QPoint client = viewport()->mapTo(this, position);
    click.ptAction = POINT{client.x(), client.y()};
    NotifyParent(handle, click.hdr);
}

}  // namespace cadmfc
