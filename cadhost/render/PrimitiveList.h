// What a drawing window draws: simple primitives (polylines, elliptical arcs, filled areas, lines of
// text, points, rays and construction lines) in one coordinate system, each with its colour and its
// bounding box. A block's list is in the block's own coordinates with colours still to be resolved
// by the reference that places it; the drawing's list is in world coordinates.
#pragma once

#include "WorldBox.h"

#include <QPointF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <vector>

// A colour as the entity states it, resolved against the layer table once the primitive lands in
// the drawing, and against the reference first when it lies in a block.
struct StatedColour {
    enum Kind : uint8_t {
        kFixed,        // rgb
        kByBlock,      // the colour of the reference that places the block
        kLayerColour,  // the colour of colourLayer
    };
    static constexpr int32_t kReferenceLayer = -1;  // layer 0 inside a block: the reference's layer

    Kind kind = kFixed;
    uint32_t rgb = 0xFFFFFF;
    int32_t colourLayer = kReferenceLayer;
    int32_t visibilityLayer = kReferenceLayer;  // whose on/off state decides whether it is drawn
    // The colour of a regenerated dimension's part: what the part's block states gives way to it.
    bool forced = false;

    // The colour of an entity of a block as the reference (itself resolved this far) places it:
    // by block, or whatever it is when the reference's colour is forced, the reference's.
    StatedColour placedBy(const StatedColour& reference) const;
};

// Text space: x along the baseline, y up, one unit the text's height (its capital letters).
struct TextFrame {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;  // as QTransform: x' = m11 x + m21 y + dx
    QPointF map(double x, double y) const { return {m11 * x + m21 * y + dx, m12 * x + m22 * y + dy}; }
    QTransform toTransform() const { return QTransform(m11, m12, m21, m22, dx, dy); }
    TextFrame placedBy(const QTransform& transform) const;
};

struct TextRun {
    QString text;
    TextFrame frame;
    double advance = 0;  // length of the line in text units
};

enum class PrimitiveKind : uint8_t {
    kPolyline,  // points[first, first + count), closed or open
    kArc,       // points[first]: centre, [first + 1] and [first + 2]: the conjugate half axes u and v,
                // [first + 3]: the parameters (t0, t1); the curve is centre + u cos t + v sin t
    kFill,      // rings[first, first + count), filled even-odd
    kText,      // texts[first]
    kPoint,     // points[first]
    kRay,       // points[first]: origin, [first + 1]: direction; from the origin on
    kXline,     // the same, both ways
    kSegments,  // points[first, first + count): pairs, each a segment of its own (a hatch's pattern)
};

struct Primitive {
    PrimitiveKind kind = PrimitiveKind::kPolyline;
    bool closed = false;
    uint32_t rgb = 0;  // resolved colour (0xRRGGBB), in the drawing's list
    uint32_t first = 0;
    uint32_t count = 0;
    WorldBox box;  // empty for rays and construction lines, which reach everywhere
};

struct Ring {
    uint32_t first = 0;  // into points
    uint32_t count = 0;
};

class PrimitiveList {
public:
    std::vector<Primitive> primitives;
    std::vector<StatedColour> colours;  // parallel to primitives while colours are unresolved
    std::vector<QPointF> points;
    std::vector<Ring> rings;
    std::vector<TextRun> texts;

    size_t size() const { return primitives.size(); }
    // Appends every primitive of a block placed by the transform, with colours as the reference
    // places them.
    void appendPlaced(const PrimitiveList& block, const QTransform& transform, const StatedColour& reference);
    // The same for the block's primitives [first, last).
    void appendPlaced(const PrimitiveList& block, size_t first, size_t last, const QTransform& transform,
                      const StatedColour& reference);
};

// Appends primitives of one entity, all in its colour. Primitives with coordinates that are not
// finite are dropped: a damaged drawing must not reach the painter with them.
class PrimitiveWriter {
public:
    PrimitiveWriter(PrimitiveList& target, const StatedColour& colour) : m_target(target), m_colour(colour) {}

    void line(QPointF from, QPointF to);
    void polyline(const std::vector<QPointF>& points, bool closed);
    // Segments given by pairs of ends, [from, to), as primitives of some hundred segments each, so
    // that what lies outside a window is passed over a primitive at a time.
    void segments(const std::vector<QPointF>& ends, size_t from, size_t to);
    void arc(QPointF centre, QPointF u, QPointF v, double t0, double t1);
    void fill(const std::vector<std::vector<QPointF>>& rings);
    void text(const QString& text, const TextFrame& frame, double advance);
    void point(QPointF at);
    void ray(QPointF origin, QPointF direction, bool bothWays);

private:
    void add(Primitive primitive);
    PrimitiveList& m_target;
    StatedColour m_colour;
};

// Bounding boxes, from a primitive's own data.
WorldBox ArcBox(QPointF centre, QPointF u, QPointF v, double t0, double t1);
WorldBox TextBox(const TextFrame& frame, double advance);
