/*
 * Builds and copies flat lists of drawing primitives. A PrimitiveWriter checks one entity's
 * geometry, appends its coordinates to the shared points, rings or texts, and then records a
 * primitive that refers to them by index and count. Placing a block copies that data through a
 * transform, rebases the indices onto the target list, computes the bounding boxes anew and
 * resolves each colour one reference further out. Primitives and colours grow in step, so the same
 * index serves both.
 */
#include "PrimitiveList.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool IsFinite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Leaves out the translation: directions and half axes turn and scale with the block but must not
// move with it.
QPointF MapVector(const QTransform& transform, QPointF v)
{
    return {transform.m11() * v.x() + transform.m21() * v.y(), transform.m12() * v.x() + transform.m22() * v.y()};
}

WorldBox PointsBox(const std::vector<QPointF>& points, uint32_t first, uint32_t count)
{
    WorldBox box;
    for (uint32_t i = first; i < first + count; ++i) box.add(points[i].x(), points[i].y());
    return box;
}

// True when the angle lies on the way from t0 to t1 (either direction).
bool OnSweep(double angle, double t0, double t1)
{
    constexpr double kTurn = 2 * std::numbers::pi;
    // A full turn or more covers every angle; without this test the remainder below would be
    // compared with a sweep it can't measure.
    if (std::abs(t1 - t0) >= kTurn) return true;
    const double from = std::min(t0, t1);
    // fmod keeps the sign of its first argument, so a turn is added and the remainder taken again
    // to land in [0, one turn). For a sweep from 270 to 450 degrees, angle 0 gives -270, then 90,
    // which is within 180 and so on the sweep; angle 180 gives 270 and is off it.
    const double offset = std::fmod(std::fmod(angle - from, kTurn) + kTurn, kTurn);
    return offset <= std::abs(t1 - t0);
}

}  // namespace

StatedColour StatedColour::placedBy(const StatedColour& reference) const
{
    StatedColour placed = *this;
    if (visibilityLayer == kReferenceLayer) placed.visibilityLayer = reference.visibilityLayer;
    // A forced reference overrides even a fixed colour. Otherwise a by-layer colour on the
    // reference's layer takes that layer: with the reference on layer 5, colourLayer goes from -1
    // to 5. If the reference is itself still at -1, the value stays -1 for the next reference out
    // to settle.
    if (kind == kByBlock || reference.forced) {
        placed.kind = reference.kind;
        placed.rgb = reference.rgb;
        placed.colourLayer = reference.colourLayer;
        placed.forced = forced || reference.forced;
    } else if (kind == kLayerColour && colourLayer == kReferenceLayer) {
        // By layer on layer 0: the layer the reference lies on.
        placed.colourLayer = reference.visibilityLayer;
    }
    return placed;
}

TextFrame TextFrame::placedBy(const QTransform& transform) const
{
    // Qt applies the left factor first: text space to block coordinates, then block to target.
    // Swapping the factors would apply the placement before the text's own frame.
    const QTransform combined = toTransform() * transform;
    return {combined.m11(), combined.m12(), combined.m21(), combined.m22(), combined.dx(), combined.dy()};
}

WorldBox ArcBox(QPointF centre, QPointF u, QPointF v, double t0, double t1)
{
    WorldBox box;
    auto add = [&](double t) {
        box.add(centre.x() + u.x() * std::cos(t) + v.x() * std::sin(t), centre.y() + u.y() * std::cos(t) + v.y() * std::sin(t));
    };
    add(t0);
    add(t1);
    // Where x and where y turn: the tangent is parallel to an axis there.
    const double turns[2] = {std::atan2(v.x(), u.x()), std::atan2(v.y(), u.y())};
    // x is extreme where tan t = v.x / u.x, and again half a turn later; y likewise. Only turns on
    // the sweep count. With u = (2, 0), v = (0, 1) and t from 0 to pi, the ends give (2, 0) and
    // (-2, 0), and the turn at pi/2 adds (0, 1); the one at 3 pi/2 is off the sweep, so y runs
    // from 0 to 1.
    for (double turn : turns) {
        for (double t : {turn, turn + std::numbers::pi}) {
            if (OnSweep(t, t0, t1)) add(t);
        }
    }
    return box;
}

WorldBox TextBox(const TextFrame& frame, double advance)
{
    // All four corners are mapped because the frame may rotate, mirror or shear the text, so two
    // opposite ones would not bound it.
    WorldBox box;
    // Descenders below the baseline, a little room above the capitals.
    for (QPointF corner : {frame.map(0, -0.35), frame.map(advance, -0.35), frame.map(0, 1.1), frame.map(advance, 1.1)}) {
        box.add(corner.x(), corner.y());
    }
    return box;
}

void PrimitiveList::appendPlaced(const PrimitiveList& block, const QTransform& transform, const StatedColour& reference)
{
    appendPlaced(block, 0, block.primitives.size(), transform, reference);
}

// The block must be a different list from this one, since its data is read while this list grows.
// Mapped coordinates are not checked for being finite here, so the transform has to be finite.
void PrimitiveList::appendPlaced(const PrimitiveList& block, size_t first, size_t last, const QTransform& transform,
                                 const StatedColour& reference)
{
    last = std::min(last, block.primitives.size());
    if (first >= last) return;
    // Growing by at least half: many small blocks placed one after another must not each move the list.
    const size_t needed = primitives.size() + (last - first);
    // With room for 1000 and 1010 needed, this reserves 1500; reserving exactly 1010 could move
    // the list again on the next small block.
    if (needed > primitives.capacity()) primitives.reserve(std::max(needed, primitives.capacity() + primitives.capacity() / 2));
    for (size_t i = first; i < last; ++i) {
        // The copy keeps kind, closed and count, which placing doesn't change; the cases below
        // rewrite first, and the box where there is one.
        Primitive placed = block.primitives[i];
        const StatedColour colour = block.colours[i].placedBy(reference);
        switch (placed.kind) {
        case PrimitiveKind::kPolyline:
        case PrimitiveKind::kSegments:
        case PrimitiveKind::kPoint: {
            // Hides the parameter of the same name, which the loop no longer needs. placed.first
            // must keep the block's index until the points are copied.
            const uint32_t first = static_cast<uint32_t>(points.size());
            for (uint32_t p = placed.first; p < placed.first + placed.count; ++p) points.push_back(transform.map(block.points[p]));
            placed.first = first;
            // Taken from the mapped points, as mapping the old box would give a looser one under
            // rotation.
            placed.box = PointsBox(points, first, placed.count);
            break;
        }
        case PrimitiveKind::kArc: {
            const QPointF* arc = &block.points[placed.first];
            const QPointF centre = transform.map(arc[0]);
            const QPointF u = MapVector(transform, arc[1]);
            const QPointF v = MapVector(transform, arc[2]);
            placed.first = static_cast<uint32_t>(points.size());
            // The parameters (t0, t1) are copied unmapped: an affine map turns centre + u cos t +
            // v sin t into the same form with the same t, even when it mirrors or scales unevenly.
            points.insert(points.end(), {centre, u, v, arc[3]});
            placed.box = ArcBox(centre, u, v, arc[3].x(), arc[3].y());
            break;
        }
        case PrimitiveKind::kFill: {
            // Rings are indexed twice, primitive to rings and ring to points, so both levels are
            // rebased.
            const uint32_t firstRing = static_cast<uint32_t>(rings.size());
            WorldBox box;
            for (uint32_t r = placed.first; r < placed.first + placed.count; ++r) {
                const Ring& ring = block.rings[r];
                const uint32_t first = static_cast<uint32_t>(points.size());
                for (uint32_t p = ring.first; p < ring.first + ring.count; ++p) points.push_back(transform.map(block.points[p]));
                rings.push_back({first, ring.count});
                box.add(PointsBox(points, first, ring.count));
            }
            placed.first = firstRing;
            placed.box = box;
            break;
        }
        case PrimitiveKind::kText: {
            TextRun run = block.texts[placed.first];
            run.frame = run.frame.placedBy(transform);
            placed.first = static_cast<uint32_t>(texts.size());
            placed.box = TextBox(run.frame, run.advance);
            // Moves the run away, so its frame and advance are used for the box before this.
            texts.push_back(std::move(run));
            break;
        }
        case PrimitiveKind::kRay:
        case PrimitiveKind::kXline: {
            const QPointF origin = transform.map(block.points[placed.first]);
            const QPointF direction = MapVector(transform, block.points[placed.first + 1]);
            placed.first = static_cast<uint32_t>(points.size());
            points.insert(points.end(), {origin, direction});
            break;
        }
        }
        primitives.push_back(placed);
        colours.push_back(colour);
    }
}

void PrimitiveWriter::add(Primitive primitive)
{
    m_target.primitives.push_back(primitive);
    m_target.colours.push_back(m_colour);
}

void PrimitiveWriter::line(QPointF from, QPointF to)
{
    polyline({from, to}, false);
}

void PrimitiveWriter::polyline(const std::vector<QPointF>& points, bool closed)
{
    // A lone point becomes a point primitive rather than being lost; an empty list adds nothing.
    if (points.size() < 2) {
        if (points.size() == 1) point(points.front());
        return;
    }
    // One bad coordinate drops the whole polyline, and the test comes before anything is appended,
    // so no stray points remain.
    for (QPointF p : points) {
        if (!IsFinite(p)) return;
    }
    Primitive primitive;
    primitive.kind = PrimitiveKind::kPolyline;
    primitive.closed = closed;
    primitive.first = static_cast<uint32_t>(m_target.points.size());
    primitive.count = static_cast<uint32_t>(points.size());
    m_target.points.insert(m_target.points.end(), points.begin(), points.end());
    primitive.box = PointsBox(m_target.points, primitive.first, primitive.count);
    add(primitive);
}

void PrimitiveWriter::segments(const std::vector<QPointF>& ends, size_t from, size_t to)
{
    constexpr size_t kSegmentsPerPrimitive = 256;
    // Rounds down to an even count, so 7 ends give 3 segments and the last end is ignored. `from`
    // has to be even as well, or the pairs would be misaligned and the last could read past the
    // end.
    to = std::min(to, ends.size()) & ~size_t(1);
    // 1200 ends make three primitives, of 256, 256 and 88 segments.
    for (size_t at = from; at < to; at += 2 * kSegmentsPerPrimitive) {
        const size_t end = std::min(to, at + 2 * kSegmentsPerPrimitive);
        Primitive primitive;
        primitive.kind = PrimitiveKind::kSegments;
        primitive.first = static_cast<uint32_t>(m_target.points.size());
        for (size_t i = at; i < end; i += 2) {
            // Drops only the bad pair, unlike a polyline, because the segments don't depend on
            // each other.
            if (!IsFinite(ends[i]) || !IsFinite(ends[i + 1])) continue;
            m_target.points.push_back(ends[i]);
            m_target.points.push_back(ends[i + 1]);
        }
        // Counted from what was really appended, since pairs may have been skipped; a chunk with
        // none left adds no primitive.
        primitive.count = static_cast<uint32_t>(m_target.points.size()) - primitive.first;
        if (primitive.count == 0) continue;
        primitive.box = PointsBox(m_target.points, primitive.first, primitive.count);
        add(primitive);
    }
}

void PrimitiveWriter::arc(QPointF centre, QPointF u, QPointF v, double t0, double t1)
{
    if (!IsFinite(centre) || !IsFinite(u) || !IsFinite(v) || !std::isfinite(t0) || !std::isfinite(t1)) return;
    // Equal parameters sweep nothing; a full ellipse has to be given as a whole turn, such as 0 to
    // 2 pi. t1 may be less than t0.
    if (t0 == t1) return;
    Primitive primitive;
    primitive.kind = PrimitiveKind::kArc;
    primitive.first = static_cast<uint32_t>(m_target.points.size());
    primitive.count = 4;
    m_target.points.insert(m_target.points.end(), {centre, u, v, QPointF(t0, t1)});
    primitive.box = ArcBox(centre, u, v, t0, t1);
    add(primitive);
}

void PrimitiveWriter::fill(const std::vector<std::vector<QPointF>>& rings)
{
    Primitive primitive;
    primitive.kind = PrimitiveKind::kFill;
    primitive.first = static_cast<uint32_t>(m_target.rings.size());
    for (const std::vector<QPointF>& ring : rings) {
        // Fewer than three points enclose no area. A ring skipped here or for a bad coordinate
        // leaves the others in place, and the kept rings stay consecutive, as first and count
        // require.
        if (ring.size() < 3) continue;
        bool finite = true;
        for (QPointF p : ring) finite = finite && IsFinite(p);
        if (!finite) continue;
        const uint32_t first = static_cast<uint32_t>(m_target.points.size());
        m_target.points.insert(m_target.points.end(), ring.begin(), ring.end());
        m_target.rings.push_back({first, static_cast<uint32_t>(ring.size())});
        primitive.box.add(PointsBox(m_target.points, first, static_cast<uint32_t>(ring.size())));
        ++primitive.count;
    }
    // With no ring kept, nothing has been appended and no primitive is added.
    if (primitive.count > 0) add(primitive);
}

void PrimitiveWriter::text(const QString& text, const TextFrame& frame, double advance)
{
    if (text.isEmpty() || !std::isfinite(advance)) return;
    for (double value : {frame.m11, frame.m12, frame.m21, frame.m22, frame.dx, frame.dy}) {
        if (!std::isfinite(value)) return;
    }
    Primitive primitive;
    primitive.kind = PrimitiveKind::kText;
    primitive.first = static_cast<uint32_t>(m_target.texts.size());
    primitive.count = 1;
    primitive.box = TextBox(frame, advance);
    m_target.texts.push_back({text, frame, advance});
    add(primitive);
}

void PrimitiveWriter::point(QPointF at)
{
    if (!IsFinite(at)) return;
    Primitive primitive;
    primitive.kind = PrimitiveKind::kPoint;
    primitive.first = static_cast<uint32_t>(m_target.points.size());
    primitive.count = 1;
    m_target.points.push_back(at);
    primitive.box.add(at.x(), at.y());
    add(primitive);
}

void PrimitiveWriter::ray(QPointF origin, QPointF direction, bool bothWays)
{
    // A zero direction defines no line, so it is dropped along with coordinates that are not
    // finite. The direction's length is kept as given, not normalised.
    if (!IsFinite(origin) || !IsFinite(direction) || (direction.x() == 0 && direction.y() == 0)) return;
    Primitive primitive;
    primitive.kind = bothWays ? PrimitiveKind::kXline : PrimitiveKind::kRay;
    primitive.first = static_cast<uint32_t>(m_target.points.size());
    primitive.count = 2;
    m_target.points.insert(m_target.points.end(), {origin, direction});
    add(primitive);
}
