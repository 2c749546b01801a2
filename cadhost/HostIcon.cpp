#include "HostIcon.h"

#include "render/DrawingRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap Drawn(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    painter.setPen(QPen(QColor(0x9A, 0xA4, 0xB0), s / 16));
    painter.setBrush(QColor::fromRgb(DrawingRenderer::kBackground));
    painter.drawRoundedRect(QRectF(s / 16, s / 16, s * 14 / 16, s * 14 / 16), s / 8, s / 8);
    // The set square.
    QPainterPath square;
    square.moveTo(s * 0.22, s * 0.78);
    square.lineTo(s * 0.22, s * 0.22);
    square.lineTo(s * 0.78, s * 0.78);
    square.closeSubpath();
    painter.setPen(QPen(Qt::white, std::max(1.0, s / 14)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(square);
    // Deleted, modified, added.
    const QColor statuses[] = {QColor(0xFF, 0, 0), QColor(0xFF, 0xFF, 0), QColor(0, 0xFF, 0)};
    for (int i = 0; i < 3; ++i) {
        painter.setPen(QPen(statuses[i], std::max(1.0, s / 12)));
        const double y = s * (0.34 + 0.14 * i);
        painter.drawLine(QPointF(s * 0.56, y), QPointF(s * 0.82, y));
    }
    return pixmap;
}

}  // namespace

QIcon HostIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(Drawn(size));
    return icon;
}
