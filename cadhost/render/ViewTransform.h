// Between a document's view (centre and height in drawing units, size in pixels) and the pixels
// of the window that shows it: y grows upwards in the drawing and downwards on the screen.
#pragma once

#include "WorldBox.h"

#include <acdocman.h>

#include <QPointF>
#include <QTransform>

#include <cmath>

class ViewTransform {
public:
    explicit ViewTransform(const DocumentView& view)
        : m_centre(view.center.x, view.center.y),
          m_width(view.screenWidth),
          m_height(view.screenHeight),
          m_scale(view.height > 0 && view.screenHeight > 0 ? view.screenHeight / view.height : 0)
    {
    }

    // False for a window of no size or a view of no height: nothing can be shown.
    bool isUsable() const { return m_width > 0 && m_height > 0 && m_scale > 0 && std::isfinite(m_scale); }
    double scale() const { return m_scale; }  // pixels per drawing unit
    int width() const { return m_width; }
    int height() const { return m_height; }

    QPointF toScreen(QPointF world) const
    {
        return {(world.x() - m_centre.x()) * m_scale + m_width / 2.0, m_height / 2.0 - (world.y() - m_centre.y()) * m_scale};
    }
    QPointF toWorld(QPointF screen) const
    {
        return {m_centre.x() + (screen.x() - m_width / 2.0) / m_scale, m_centre.y() - (screen.y() - m_height / 2.0) / m_scale};
    }
    QTransform worldToScreen() const
    {
        return QTransform(m_scale, 0, 0, -m_scale, m_width / 2.0 - m_centre.x() * m_scale, m_height / 2.0 + m_centre.y() * m_scale);
    }
    // What the window shows, widened by a margin in pixels.
    WorldBox visibleWorld(double marginPixels = 0) const
    {
        WorldBox box;
        const double halfWidth = (m_width / 2.0 + marginPixels) / m_scale, halfHeight = (m_height / 2.0 + marginPixels) / m_scale;
        box.add(m_centre.x() - halfWidth, m_centre.y() - halfHeight);
        box.add(m_centre.x() + halfWidth, m_centre.y() + halfHeight);
        return box;
    }

private:
    QPointF m_centre;
    int m_width;
    int m_height;
    double m_scale;
};
