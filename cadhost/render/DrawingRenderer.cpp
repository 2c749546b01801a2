/*
 * Turns the entities of a display list into the pixels of one frame. A frame starts in render,
 * which sets the visible box and the pixel pointers the other methods read; entities are then
 * visited in turn and culled, reduced to a dot, or gathered into the normal or the highlighted
 * batch. Blocks are expanded on the way into m_placed. Dots reach the image at once, while the
 * batches only refer to their content and are painted at the end, so the list and m_placed must
 * stay in place until then.
 */
#include "DrawingRenderer.h"

#include "AciPalette.h"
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
#include <cstring>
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
    // Edge i keeps the points where p[i] * t <= q[i]: a negative p raises tMin, a positive one
    // lowers tMax. From x = -5 along 10 against minX = 0, p is -10 and q is -5, so the line enters
    // at t = 0.5.
    const double p[4] = {-direction.x(), direction.x(), -direction.y(), direction.y()};
    const double q[4] = {origin.x() - box.minX, box.maxX - origin.x(), origin.y() - box.minY, box.maxY - origin.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge, the line lies wholly on one side of it; on the edge itself counts
        // as inside.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) tMin = std::max(tMin, r);
        else tMax = std::min(tMax, r);
        if (tMin > tMax) return false;
    }
    // A ray or xline with a zero direction meets no edge and keeps an infinite end, which would
    // give NaN coordinates below.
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
    // Each pass clips what the pass before has left in current. A ring wholly outside ends up
    // empty.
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
    // Called only for a side whose ends lie on different sides of the box's edge, so the divisor
    // is not zero.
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

// Both sides must be under a pixel: a long horizontal line has a box of no height and must still
// be drawn as a line.
bool SmallerThanAPixel(const WorldBox& box, double scale)
{
    return box.width() * scale < 1 && box.height() * scale < 1;
}

// The most one frame draws of blocks drawn from their definitions: blocks that place blocks can
// stand for more copies than any window can show.
constexpr size_t kMostPlacedPrimitives = 4'000'000;
constexpr size_t kMostPlacements = 1'000'000;
// The most pattern segments one frame draws: hatches over a whole site, seen whole, stand for more
// lines than the window has pixels; those past it wait for a closer view.
constexpr size_t kMostPatternSegmentsPerFrame = 1'000'000;

// What tells two placements apart: the same block placed the same way in the same colour draws
// the same pixels, so it is drawn once a frame however many paths through the blocks lead to it.
std::string PlacementKey(const BlockPlacement& placement)
{
    const QTransform& t = placement.transform;
    const double numbers[6] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    const StatedColour& c = placement.colour;
    // The length must be the sum of what the put calls below copy, since put does not check it.
    // Fields go in one by one because padding bytes in the structures could make equal placements
    // look different.
    std::string key(sizeof numbers + sizeof placement.block + 1 + sizeof c.rgb + sizeof c.colourLayer + sizeof c.visibilityLayer, '\0');
    char* at = key.data();
    auto put = [&at](const void* data, size_t size) {
        std::memcpy(at, data, size);
        at += size;
    };
    put(numbers, sizeof numbers);
    put(&placement.block, sizeof placement.block);
    put(&c.kind, 1);
    put(&c.rgb, sizeof c.rgb);
    put(&c.colourLayer, sizeof c.colourLayer);
    put(&c.visibilityLayer, sizeof c.visibilityLayer);
    return key;
}

}  // namespace

void DrawingRenderer::Batch::clear()
{
    // The colours stay in the map with emptied vectors, which keeps their memory for the next
    // frame; painting has to expect colours without points.
    for (auto& [rgb, points] : segments) points.clear();
    fills.clear();
    texts.clear();
}

void DrawingRenderer::dot(QPointF world, uint32_t rgb, const ViewTransform& view)
{
    const QPointF at = view.toScreen(world);
    // Rounded down and not towards zero: -0.5 becomes -1 and is rejected, where a plain cast would
    // put it in column 0.
    const int x = static_cast<int>(std::floor(at.x())), y = static_cast<int>(std::floor(at.y()));
    if (x < 0 || y < 0 || x >= m_image->width() || y >= m_image->height()) return;
    m_pixels[y * m_stride + x] = 0xFF000000u | rgb;
    ++m_statistics.dots;
}

void DrawingRenderer::addSegment(QPointF from, QPointF to, uint32_t rgb, const ViewTransform& view, Batch& batch)
{
    QPointF a, b;
    // Clipped in world coordinates before the conversion, so that screen coordinates stay near the
    // window even at a deep zoom.
    if (!ClipParametric(from, to - from, 0, 1, m_visible, a, b)) return;
    std::vector<QPointF>& points = batch.segments[rgb];
    points.push_back(view.toScreen(a));
    points.push_back(view.toScreen(b));
}

void DrawingRenderer::gather(const PrimitiveList& content, uint32_t index, const ViewTransform& view, Batch& batch, bool asDots)
{
    const Primitive& primitive = content.primitives[index];
    const std::vector<QPointF>& points = content.points;
    const WorldBox& visible = m_visible;
    const double scale = view.scale();
    // Rays and xlines go on without end, so no box can rule them out; they are clipped in their
    // own case below.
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
        // An arc is stored as four points: the centre, the two axis vectors and the pair t0, t1.
        // The curve is centre + u * cos t + v * sin t, so unequal axes give an ellipse.
        const QPointF centre = points[primitive.first], u = points[primitive.first + 1], v = points[primitive.first + 2];
        const double t0 = points[primitive.first + 3].x(), t1 = points[primitive.first + 3].y();
        const double radius = std::max(std::hypot(u.x(), u.y()), std::hypot(v.x(), v.y())) * scale;
        // Steps short enough that the chords stay within a third of a pixel of the curve.
        const double step = radius > 1 ? 2 * std::acos(1 - 0.35 / radius) : std::numbers::pi / 2;
        // With a radius of 100 pixels a step is about 0.167, so a full circle takes 38 chords. At
        // least two keep a full turn from collapsing to a point; the upper limit bounds the work
        // at extreme zooms, where chords may then stray further from the curve.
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
    case PrimitiveKind::kSegments: {
        const size_t segments = primitive.count / 2;
        // A hatch is taken whole or not at all, and counted before clipping. With 900,000 segments
        // used, one of 150,000 is left out while a later one of 80,000 still fits.
        if (m_statistics.patternSegments + segments > kMostPatternSegmentsPerFrame) {
            m_statistics.patternSegmentsLeftOut += segments;
            break;
        }
        m_statistics.patternSegments += segments;
        for (uint32_t i = primitive.first; i + 1 < primitive.first + primitive.count; i += 2) {
            if (points[i] == points[i + 1]) dot(points[i], primitive.rgb, view);  // a dot of the pattern
            else addSegment(points[i], points[i + 1], primitive.rgb, view, batch);
        }
        break;
    }
    // The index is kept and not the address of the primitive: m_placed grows while blocks are
    // expanded, and its vectors may move.
    case PrimitiveKind::kFill: batch.fills.push_back({&content, index}); break;
    case PrimitiveKind::kText: {
        const TextRun& run = content.texts[primitive.first];
        const double height = std::hypot(run.frame.m21, run.frame.m22) * scale;
        if (height < kLegibleTextPixels) {
            addSegment(run.frame.map(0, 0.4), run.frame.map(run.advance, 0.4), primitive.rgb, view, batch);
        } else {
            batch.texts.push_back({&content, index});
        }
        break;
    }
    case PrimitiveKind::kPoint: dot(points[primitive.first], primitive.rgb, view); break;
    case PrimitiveKind::kRay:
    case PrimitiveKind::kXline: {
        QPointF a, b;
        // The second point is a direction and not a place on the line. A ray starts at t = 0, an
        // xline has no start.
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

void DrawingRenderer::paintFills(QPainter& painter, const ViewTransform& view, const Batch& batch, bool highlighted)
{
    painter.setPen(Qt::NoPen);
    for (const Drawn& drawn : batch.fills) {
        const PrimitiveList& content = *drawn.content;
        const Primitive& primitive = content.primitives[drawn.index];
        const bool clip = !Inside(primitive.box, m_visible);
        QPainterPath path;
        // Odd-even filling makes a ring inside another a hole, whichever way the two run round.
        path.setFillRule(Qt::OddEvenFill);
        for (uint32_t r = primitive.first; r < primitive.first + primitive.count; ++r) {
            const Ring& ring = content.rings[r];
            m_scratch.assign(content.points.begin() + ring.first, content.points.begin() + ring.first + ring.count);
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
    // Colours come in the order of the hash map, so where lines of two colours cross, neither is
    // sure to be on top.
    for (const auto& [rgb, points] : batch.segments) {
        if (points.empty()) continue;
        QPen pen(ColourOf(rgb, highlighted), 0);
        if (highlighted) pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawLines(points.data(), static_cast<int>(points.size() / 2));
    }
}

void DrawingRenderer::paintTexts(QPainter& painter, const ViewTransform& view, const Batch& batch, bool highlighted)
{
    if (batch.texts.empty()) return;
    // Font pixels (y down) to text units (y up, one unit a capital's height).
    const double capHeight = textfont::CapHeightPixels();
    // With capitals 20 font pixels high, the point (0, -20) becomes (0, 1), the top of a capital.
    const QTransform fontToText = QTransform::fromScale(1 / capHeight, -1 / capHeight);
    const QTransform toScreen = view.worldToScreen();
    painter.setFont(textfont::Reference());
    for (const Drawn& drawn : batch.texts) {
        const Primitive& primitive = drawn.content->primitives[drawn.index];
        const TextRun& run = drawn.content->texts[primitive.first];
        // Qt applies the left factor first: font pixels to text units, to the world, to the
        // screen. Rotation and mirroring in the frame thus carry over to the glyphs.
        painter.setTransform(fontToText * run.frame.toTransform() * toScreen);
        painter.setPen(ColourOf(primitive.rgb, highlighted));
        painter.drawText(QPointF(0, 0), run.text);
    }
    // The same painter may go on to draw fills and lines given in screen coordinates.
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
    // Highlighted entities are not reduced for their size, since a dot goes under everything
    // painted later and would lose the highlight.
    if (!isHighlighted && !entity.unbounded && SmallerThanAPixel(entity.box, view.scale())) {
        dot(QPointF((entity.box.minX + entity.box.maxX) / 2, (entity.box.minY + entity.box.maxY) / 2), entity.rgb, view);
        return;
    }
    Batch& batch = isHighlighted ? m_highlight : m_normal;
    for (uint32_t i = entity.first; i < entity.first + entity.count; ++i) gather(list.content, i, view, batch, !isHighlighted);
    if (entity.placementCount > 0) visitPlacements(list, entity, view, batch, !isHighlighted);
}

bool DrawingRenderer::resolve(const DisplayList& list, const StatedColour& colour, uint32_t& rgb) const
{
    // A kReferenceLayer still standing here has had no layer put in its place, so layer zero is
    // used. An index outside the table gives null, which below counts as visible and in the
    // foreground colour.
    auto layer = [&list](int32_t index) -> const DisplayLayer* {
        const int32_t at = index == StatedColour::kReferenceLayer ? list.layerZero : index;
        return at >= 0 && static_cast<size_t>(at) < list.layers.size() ? &list.layers[static_cast<size_t>(at)] : nullptr;
    };
    const DisplayLayer* visibility = layer(colour.visibilityLayer);
    if (visibility && !visibility->visible) return false;
    switch (colour.kind) {
    case StatedColour::kFixed: rgb = colour.rgb; break;
    case StatedColour::kByBlock: rgb = aci::Rgb(aci::kForeground); break;
    case StatedColour::kLayerColour: {
        const DisplayLayer* colourLayer = layer(colour.colourLayer);
        rgb = colourLayer ? colourLayer->rgb : aci::Rgb(aci::kForeground);
        break;
    }
    }
    return true;
}

// The entity's blocks drawn from their definitions, nested blocks by a walk with a stack of our
// own: what lies outside the window is passed over, what is smaller than a pixel becomes a dot,
// and a block placed the same way twice is drawn once.
void DrawingRenderer::visitPlacements(const DisplayList& list, const DisplayEntity& entity, const ViewTransform& view, Batch& batch, bool asDots)
{
    // Repeats are looked for within one entity; the next entity starts afresh.
    m_placementsSeen.clear();
    m_placementPath.assign(list.placements.begin() + entity.firstPlacement,
                           list.placements.begin() + entity.firstPlacement + entity.placementCount);
    // The walk takes from the end, so the first placement has to lie last.
    std::reverse(m_placementPath.begin(), m_placementPath.end());
    const double scale = view.scale();
    while (!m_placementPath.empty()) {
        // A copy, because the slot is popped at once and the pushes below reuse the memory.
        const BlockPlacement placement = m_placementPath.back();
        m_placementPath.pop_back();
        if (placement.block >= list.blocks.size()) continue;
        const DisplayBlock& block = list.blocks[placement.block];
        const WorldBox box = PlacedBox(block.box, placement.transform);
        // Dropping a block drops the blocks nested in it, so its box has to cover them too.
        // Testing this before the key is built spares the work for what is out of view.
        if (!block.unbounded && !box.intersects(m_visible)) continue;
        if (!m_placementsSeen.insert(PlacementKey(placement)).second) continue;
        // Both limits hold for the whole frame. Past them nothing nested is pushed either, so the
        // walk comes to an end however deep the blocks go. Primitives are counted before a block
        // is added, so the last one may go over.
        if (m_statistics.placementsDrawn >= kMostPlacements || m_placed.size() >= kMostPlacedPrimitives) {
            ++m_statistics.placementsLeftOut;
            continue;
        }
        ++m_statistics.placementsDrawn;
        // One dot in the placement's own colour stands for the block and all that is nested in it.
        if (asDots && !block.unbounded && SmallerThanAPixel(box, scale)) {
            uint32_t rgb = 0;
            if (resolve(list, placement.colour, rgb)) dot(QPointF((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2), rgb, view);
            continue;
        }
        const size_t first = m_placed.size();
        m_placed.appendPlaced(block.content, placement.transform, placement.colour);
        for (size_t i = first; i < m_placed.size(); ++i) {
            uint32_t rgb = 0;
            if (!resolve(list, m_placed.colours[i], rgb)) continue;
            // Written into the placed copy, since the same definition can come out in other
            // colours elsewhere; gather reads the colour from there.
            m_placed.primitives[i].rgb = rgb;
            gather(m_placed, static_cast<uint32_t>(i), view, batch, asDots);
        }
        // Pushed last first, so that they are drawn in order.
        for (auto it = block.placements.rbegin(); it != block.placements.rend(); ++it) {
            // The nested transform applies first, then that of the block around it. A block at
            // (10, 0) inside one scaled by 2 and placed at (100, 0) lands at (120, 0).
            m_placementPath.push_back(BlockPlacement{it->block, it->transform * placement.transform, it->colour.placedBy(placement.colour), 0});
        }
    }
}

void DrawingRenderer::render(const DisplayList& list, const DocumentView& documentView, const std::vector<int>& highlighted, QImage& image)
{
    m_statistics = Statistics();
    image.fill(QColor::fromRgb(kBackground));
    const ViewTransform view(documentView);
    // The background is already in place, so an unusable view shows an empty window. Other formats
    // are refused because dots are written as 32-bit pixels.
    if (!view.isUsable() || image.isNull() || image.format() != QImage::Format_RGB32) return;
    m_image = &image;
    m_pixels = reinterpret_cast<QRgb*>(image.bits());
    m_stride = image.bytesPerLine() / 4;
    m_visible = view.visibleWorld(kMarginPixels);
    m_normal.clear();
    m_highlight.clear();
    m_placed = PrimitiveList();

    // Left empty when nothing is highlighted, which visit takes as a no for every entity. Indices
    // beyond the list are ignored.
    m_isHighlighted.assign(highlighted.empty() ? 0 : list.entities.size(), 0);
    for (int index : highlighted) {
        if (index >= 0 && static_cast<size_t>(index) < m_isHighlighted.size()) m_isHighlighted[index] = 1;
    }

    // Dots go straight into the image while the entities are visited; the rest is painted after.
    if (list.grid().entitiesNear(m_visible, m_near)) {
        // What the grid leaves out counts as culled; visit adds those it returns whose boxes still
        // miss the window. Fills and texts are later painted in the order of the visits.
        m_statistics.entitiesCulled = list.entities.size() - m_near.size();
        for (uint32_t e : m_near) visit(list, e, view);
    } else {
        for (uint32_t e = 0; e < list.entities.size(); ++e) visit(list, e, view);
    }

    {
        // This painter has to be finished before DrawSolidLines writes to the same image, hence
        // the separate scopes. Areas come first so that lines and texts lie on top of them.
        QPainter painter(&image);
        paintFills(painter, view, m_normal, false);
    }
    for (const auto& [rgb, points] : m_normal.segments) DrawSolidLines(image, points, rgb);
    {
        QPainter painter(&image);
        paintTexts(painter, view, m_normal, false);
        paintFills(painter, view, m_highlight, true);
        paintSegments(painter, m_highlight, true);
        paintTexts(painter, view, m_highlight, true);
    }
    m_image = nullptr;
    m_pixels = nullptr;
}
