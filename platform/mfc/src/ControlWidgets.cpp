/*
 * Turns Qt paint and mouse events into platform messages, and lets a check box leave its own state
 * alone. The painting widgets wrap their QPainter in a DeviceContext and send its handle with the
 * message, so the receiver can draw or choose colours through it while the call lasts. List clicks
 * go to Qt first and to the parent afterwards. Widgets reach their window through HandleOf and
 * RecordOf.
 */
#include "ControlWidgets.h"

#include "DeviceContext.h"
#include "WindowRecord.h"
#include "afxqt.h"
#include "commctrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace cadmfc {

void StaticText::paintEvent(QPaintEvent*)
{
    const HWND handle = HandleOf(this);
    QPalette colours = palette();
    {
        // This painter lives in its own block because Qt allows one active painter on a widget at
        // a time; it must end before the text painter below begins.
        QPainter painter(this);
        DeviceContext context(painter);
        const QColor text = colours.color(foregroundRole());
        context.textColour = RGB(text.red(), text.green(), text.blue());
        // The platform's order: the control erases its background, then its parent (or, reflected,
        // the control itself) names the brush and the text colour.
        Deliver(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(context.Handle()), 0);
        WindowRecord* record = RecordOf(handle);
        if (record && record->parent) {
            const auto brush = reinterpret_cast<HBRUSH>(Deliver(record->parent, WM_CTLCOLORSTATIC,
                                                                reinterpret_cast<WPARAM>(context.Handle()),
                                                                reinterpret_cast<LPARAM>(handle)));
            QColor fill;
            if (brush && BrushColour(brush, fill)) painter.fillRect(rect(), fill);
        }
        // A handler that called SetTextColor changed the context, so the colour is read back only
        // now, into a local copy of the palette.
        colours.setColor(foregroundRole(), ToQColor(context.textColour));
    }
    // The text as the label lays it out, in the colour asked for.
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int indentation = indent();
    // A negative indent means automatic: a framed label is indented by half the width of an x, so
    // 7 pixels give 3, and an unframed one not at all.
    if (indentation < 0 && frameWidth()) indentation = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (indentation > 0) {
        if (align & Qt::AlignLeft) area.setLeft(area.left() + indentation);
        if (align & Qt::AlignRight) area.setRight(area.right() - indentation);
        if (align & Qt::AlignTop) area.setTop(area.top() + indentation);
        if (align & Qt::AlignBottom) area.setBottom(area.bottom() - indentation);
    }
    const int flags = static_cast<int>(align) | (wordWrap() ? Qt::TextWordWrap : 0);
    style()->drawItemText(&painter, area, flags, colours, isEnabled(), text(), foregroundRole());
}

void OwnerDrawButton::paintEvent(QPaintEvent*)
{
    const HWND handle = HandleOf(this);
    WindowRecord* record = RecordOf(handle);
    if (!record || !record->parent) return;
    QPainter painter(this);
    DeviceContext context(painter);
    // Zeroed first, so the fields not set below reach the owner as 0.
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

// Qt calls this on a click before it emits clicked, so the signal still goes out when the state is
// left as it was.
void CheckBoxWidget::nextCheckState()
{
    if (m_toggles) QCheckBox::nextCheckState();
}

// Qt also sends a release after a double click, so one double click yields NM_CLICK, NM_DBLCLK,
// NM_CLICK.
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
    // The position is in viewport coordinates, as indexAt expects. A click beside the items gives
    // item -1 and column 0.
    const QModelIndex index = indexAt(position);
    click.iItem = index.isValid() ? index.row() : -1;
    click.iSubItem = index.isValid() ? index.column() : 0;
    // The position in the list's client area, the header included, as the platform reports it.
    const QPoint client = viewport()->mapTo(this, position);
    click.ptAction = POINT{client.x(), client.y()};
    NotifyParent(handle, click.hdr);
}

}  // namespace cadmfc
