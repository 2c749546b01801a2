#include "DrawingRenderer.h"

#include "DisplayList.h"
#include "RasterLines.h"
#include "TextFont.h"
#include "ViewTransform.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// What lies this many pixels around the window is still drawn, so that nothing ends in view.
constexpr double kMarginPixels = 4;
// Texts shorter than this many pixels show as a stroke along their line.
constexpr double kLegibleTextPixels = 3;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Clips origin + t * direction, t in [tMin, tMax], to the box (Liang and Barsky's way).
bool ClipParametric(QPointF origin, QPointF direction, double tMin, double tMax, const WorldBox& box, QPointF& from, QPointF& to)
{
    const double p[4] = {-direction.x(), direction.x(), -direction.y(), direction.y()};
    const double q[4] = {origin.x() - box.minX, box.maxX - origin.x(), origin.y() - box.minY, box.maxY - origin.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) tMin = std::max(tMin, r);
        else tMax = std::min(tMax, r);
        if (tMin > tMax) return false;
    }
    if (!std::isfinite(tMin) || !std::isfinite(tMax)) return false;
    from = origin + direction * tMin;
    to = origin + direction * tMax;
    return true;
}

bool Inside(const WorldBox& inner, const WorldBox& outer)
{
    return inner.minX >= outer.minX && inner.maxX <= outer.maxX && inner.minY >= outer.minY && inner.maxY <= outer.maxY;
}

// Sutherland and Hodgman's clipping of a ring by the box, one edge of the box at a time.
std::vector<QPointF> ClipRing(const std::vector<QPointF>& ring, const WorldBox& box)
{
    std::vector<QPointF> current = ring, next;
    auto clipEdge = [&](auto inside, auto cross) {
        next.clear();
        for (size_t i = 0; i < current.size(); ++i) {
            const QPointF a = current[i], b = current[(i + 1) % current.size()];
            const bool aIn = inside(a), bIn = inside(b);
            if (aIn) next.push_back(a);
            if (aIn != bIn) next.push_back(cross(a, b));
        }
        current.swap(next);
    };
    auto atX = [](QPointF a, QPointF b, double x) { return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())); };
    auto atY = [](QPointF a, QPointF b, double y) { return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y); };
    clipEdge([&](QPointF p) { return p.x() >= box.minX; }, [&](QPointF a, QPointF b) { return atX(a, b, box.minX); });
    clipEdge([&](QPointF p) { return p.x() <= box.maxX; }, [&](QPointF a, QPointF b) { return atX(a, b, box.maxX); });
    clipEdge([&](QPointF p) { return p.y() >= box.minY; }, [&](QPointF a, QPointF b) { return atY(a, b, box.minY); });
    clipEdge([&](QPointF p) { return p.y() <= box.maxY; }, [&](QPointF a, QPointF b) { return atY(a, b, box.maxY); });
    return current;
}

// Halfway to white: what a highlighted entity is drawn in.
QColor Brighter(uint32_t rgb)
{
    return QColor(static_cast<int>(((rgb >> 16) & 0xFF) + 255) / 2, static_cast<int>(((rgb >> 8) & 0xFF) + 255) / 2,
                  static_cast<int>((rgb & 0xFF) + 255) / 2);
}

QColor ColourOf(uint32_t rgb, bool highlighted)
{
    return highlighted ? Brighter(rgb) : QColor::fromRgb(static_cast<QRgb>(rgb));
}

bool SmallerThanAPixel(const WorldBox& box, double scale)
{
    return box.width() * scale < 1 && box.height() * scale < 1;
}

}  // namespace

void DrawingRenderer::Batch::clear()
{
    for (auto& [rgb, points] : segments) points.clear();
    fills.clear();
    texts.clear();
}

void DrawingRenderer::dot(QPointF world, uint32_t rgb, const ViewTransform& view)
{
    const QPointF at = view.toScreen(world);
    const int x = static_cast<int>(std::floor(at.x())), y = static_cast<int>(std::floor(at.y()));
    if (x < 0 || y < 0 || x >= m_image->width() || y >= m_image->height()) return;
    m_pixels[y * m_stride + x] = 0xFF000000u | rgb;
    ++m_statistics.dots;
}

void DrawingRenderer::addSegment(QPointF from, QPointF to, uint32_t rgb, const ViewTransform& view, Batch& batch)
{
    QPointF a, b;
    if (!ClipParametric(from, to - from, 0, 1, m_visible, a, b)) return;
    std::vector<QPointF>& points = batch.segments[rgb];
    points.push_back(view.toScreen(a));
    points.push_back(view.toScreen(b));
}

void DrawingRenderer::gather(const DisplayList& list, uint32_t index, const ViewTransform& view, Batch& batch, bool asDots)
{
    const Primitive& primitive = list.content.primitives[index];
    const std::vector<QPointF>& points = list.content.points;
    const WorldBox& visible = m_visible;
    const double scale = view.scale();
    const bool bounded = primitive.kind != PrimitiveKind::kRay && primitive.kind != PrimitiveKind::kXline;
    if (bounded) {
        if (!primitive.box.intersects(visible)) return;
        if (asDots && SmallerThanAPixel(primitive.box, scale)) {
            dot(QPointF((primitive.box.minX + primitive.box.maxX) / 2, (primitive.box.minY + primitive.box.maxY) / 2), primitive.rgb, view);
            return;
        }
    }
    switch (primitive.kind) {
    case PrimitiveKind::kPolyline: {
        const uint32_t last = primitive.first + primitive.count - 1;
        for (uint32_t i = primitive.first; i < last; ++i) addSegment(points[i], points[i + 1], primitive.rgb, view, batch);
        if (primitive.closed) addSegment(points[last], points[primitive.first], primitive.rgb, view, batch);
        break;
    }
    case PrimitiveKind::kArc: {
        const QPointF centre = points[primitive.first], u = points[primitive.first + 1], v = points[primitive.first + 2];
        const double t0 = points[primitive.first + 3].x(), t1 = points[primitive.first + 3].y();
        const double radius = std::max(std::hypot(u.x(), u.y()), std::hypot(v.x(), v.y())) * scale;
        // Steps short enough that the chords stay within a third of a pixel of the curve.
        const double step = radius > 1 ? 2 * std::acos(1 - 0.35 / radius) : std::numbers::pi / 2;
        const int steps = std::clamp(static_cast<int>(std::ceil(std::abs(t1 - t0) / step)), 2, 8192);
        QPointF previous = centre + u * std::cos(t0) + v * std::sin(t0);
        for (int i = 1; i <= steps; ++i) {
            const double t = t0 + (t1 - t0) * i / steps;
            const QPointF next = centre + u * std::cos(t) + v * std::sin(t);
            addSegment(previous, next, primitive.rgb, view, batch);
            previous = next;
        }
        break;
    }
    case PrimitiveKind::kFill: batch.fills.push_back(index); break;
    case PrimitiveKind::kText: {
        const TextRun& run = list.content.texts[primitive.first];
        const double height = std::hypot(run.frame.m21, run.frame.m22) * scale;
        if (height < kLegibleTextPixels) {
            addSegment(run.frame.map(0, 0.4), run.frame.map(run.advance, 0.4), primitive.rgb, view, batch);
        } else {
            batch.texts.push_back(index);
        }
        break;
    }
    case PrimitiveKind::kPoint: dot(points[primitive.first], primitive.rgb, view); break;
    case PrimitiveKind::kRay:
    case PrimitiveKind::kXline: {
        QPointF a, b;
        const double from = primitive.kind == PrimitiveKind::kRay ? 0 : -kInfinity;
        if (ClipParametric(points[primitive.first], points[primitive.first + 1], from, kInfinity, visible, a, b)) {
            std::vector<QPointF>& segment = batch.segments[primitive.rgb];
            segment.push_back(view.toScreen(a));
            segment.push_back(view.toScreen(b));
        }
        break;
    }
    }
}

void DrawingRenderer::paintFills(QPainter& painter, const DisplayList& list, const ViewTransform& view, const Batch& batch, bool highlighted)
{
    painter.setPen(Qt::NoPen);
    for (uint32_t index : batch.fills) {
        const Primitive& primitive = list.content.primitives[index];
        const bool clip = !Inside(primitive.box, m_visible);
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (uint32_t r = primitive.first; r < primitive.first + primitive.count; ++r) {
            const Ring& ring = list.content.rings[r];
            m_scratch.assign(list.content.points.begin() + ring.first, list.content.points.begin() + ring.first + ring.count);
            // Far beyond the window the painter's fixed-point coordinates would overflow.
            if (clip) m_scratch = ClipRing(m_scratch, m_visible);
            if (m_scratch.size() < 3) continue;
            QPolygonF polygon;
            polygon.reserve(static_cast<qsizetype>(m_scratch.size()));
            for (QPointF p : m_scratch) polygon << view.toScreen(p);
            path.addPolygon(polygon);
            path.closeSubpath();
        }
        painter.fillPath(path, highlighted ? QBrush(Brighter(primitive.rgb), Qt::Dense4Pattern) : QBrush(ColourOf(primitive.rgb, false)));
    }
}

void DrawingRenderer::paintSegments(QPainter& painter, const Batch& batch, bool highlighted)
{
    for (const auto& [rgb, points] : batch.segments) {
        if (points.empty()) continue;
        QPen pen(ColourOf(rgb, highlighted), 0);
        if (highlighted) pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawLines(points.data(), static_cast<int>(points.size() / 2));
    }
}

void DrawingRenderer::paintTexts(QPainter& painter, const DisplayList& list, const ViewTransform& view, const Batch& batch, bool highlighted)
{
    if (batch.texts.empty()) return;
    // Font pixels (y down) to text units (y up, one unit a capital's height).
    const double capHeight = textfont::CapHeightPixels();
    const QTransform fontToText = QTransform::fromScale(1 / capHeight, -1 / capHeight);
    const QTransform toScreen = view.worldToScreen();
    painter.setFont(textfont::Reference());
    for (uint32_t index : batch.texts) {
        const Primitive& primitive = list.content.primitives[index];
        const TextRun& run = list.content.texts[primitive.first];
        painter.setTransform(fontToText * run.frame.toTransform() * toScreen);
        painter.setPen(ColourOf(primitive.rgb, highlighted));
        painter.drawText(QPointF(0, 0), run.text);
    }
    painter.resetTransform();
}

void DrawingRenderer::visit(const DisplayList& list, uint32_t e, const ViewTransform& view)
{
    const DisplayEntity& entity = list.entities[e];
    if (!entity.unbounded && !entity.box.intersects(m_visible)) {
        ++m_statistics.entitiesCulled;
        return;
    }
    ++m_statistics.entitiesDrawn;
    const bool isHighlighted = !m_isHighlighted.empty() && m_isHighlighted[e];
    if (!isHighlighted && !entity.unbounded && SmallerThanAPixel(entity.box, view.scale())) {
        dot(QPointF((entity.box.minX + entity.box.maxX) / 2, (entity.box.minY + entity.box.maxY) / 2), list.content.primitives[entity.first].rgb, view);
        return;
    }
    Batch& batch = isHighlighted ? m_highlight : m_normal;
    for (uint32_t i = entity.first; i < entity.first + entity.count; ++i) gather(list, i, view, batch, !isHighlighted);
}

void DrawingRenderer::render(const DisplayList& list, const DocumentView& documentView, const std::vector<int>& highlighted, QImage& image)
{
    m_statistics = Statistics();
    image.fill(QColor::fromRgb(kBackground));
    const ViewTransform view(documentView);
    if (!view.isUsable() || image.isNull() || image.format() != QImage::Format_RGB32) return;
    m_image = &image;
    m_pixels = reinterpret_cast<QRgb*>(image.bits());
    m_stride = image.bytesPerLine() / 4;
    m_visible = view.visibleWorld(kMarginPixels);
    m_normal.clear();
    m_highlight.clear();

    m_isHighlighted.assign(highlighted.empty() ? 0 : list.entities.size(), 0);
    for (int index : highlighted) {
        if (index >= 0 && static_cast<size_t>(index) < m_isHighlighted.size()) m_isHighlighted[index] = 1;
    }

    // Dots go straight into the image while the entities are visited; the rest is painted after.
    if (list.grid().entitiesNear(m_visible, m_near)) {
        m_statistics.entitiesCulled = list.entities.size() - m_near.size();
        for (uint32_t e : m_near) visit(list, e, view);
    } else {
        for (uint32_t e = 0; e < list.entities.size(); ++e) visit(list, e, view);
    }

    {
        QPainter painter(&image);
        paintFills(painter, list, view, m_normal, false);
    }
    for (const auto& [rgb, points] : m_normal.segments) DrawSolidLines(image, points, rgb);
    {
        QPainter painter(&image);
        paintTexts(painter, list, view, m_normal, false);
        paintFills(painter, list, view, m_highlight, true);
        paintSegments(painter, m_highlight, true);
        paintTexts(painter, list, view, m_highlight, true);
    }
    m_image = nullptr;
    m_pixels = nullptr;
}
