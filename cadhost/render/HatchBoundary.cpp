/*
 * Walks a hatch's group list once, front to back, and turns each boundary loop into a ring of
 * points. HatchBoundaryLoopsInPlane finds the loop count, then hands one shared Cursor to the
 * polyline or the edge reader for each loop, so every reader must leave it on the first group it
 * didn't use. Curves are sampled into points as they are read. HatchBoundaryLoops runs the same
 * pass and then maps the points through the plane to world coordinates.
 */
#include "HatchBoundary.h"

#include "CurveSampling.h"
#include "EntityData.h"
#include "ObjectCoordinates.h"
#include "SplineSampling.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Reads the groups of the boundary data in order; a group that is not where the layout puts it
// ends the loop being read, so a damaged hatch loses its last loop, not the drawing.
class Cursor {
public:
    explicit Cursor(const resbuf* at) : m_at(at) {}
    bool is(int code) const { return m_at && m_at->restype == code; }
    int nextCode() const { return m_at && m_at->rbnext ? m_at->rbnext->restype : 0; }
    // On a mismatch returns null and stays put, which is how optional groups work: the caller's
    // default stands and the next take tries the same group.
    const resbuf* take(int code)
    {
        if (!is(code)) return nullptr;
        const resbuf* item = m_at;
        m_at = m_at->rbnext;
        return item;
    }
    bool takeInteger(int code, int& value)
    {
        const resbuf* item = take(code);
        if (item) value = EntityData::IntegerOf(item);
        return item != nullptr;
    }
    bool takeReal(int code, double& value)
    {
        const resbuf* item = take(code);
        if (item) value = EntityData::RealOf(item);
        return item != nullptr;
    }
    bool takePoint(int code, QPointF& value)
    {
        const resbuf* item = take(code);
        if (item) {
            const AcGePoint3d p = EntityData::PointOf(item);
            value = QPointF(p.x, p.y);
        }
        return item != nullptr;
    }

private:
    // Borrowed, not owned: the entity's list must outlive the cursor.
    const resbuf* m_at;
};

void AppendPoint(std::vector<QPointF>& ring, QPointF p)
{
    // Drops a point equal to the one just before it, so edges that meet share one corner. A ring's
    // last point equal to its first is left for HatchBoundaryLoopsInPlane.
    if (ring.empty() || ring.back() != p) ring.push_back(p);
}

bool ReadPolylineLoop(Cursor& c, std::vector<QPointF>& ring)
{
    int hasBulge = 0, closed = 0, count = 0;
    c.takeInteger(72, hasBulge);
    c.takeInteger(73, closed);
    if (!c.takeInteger(93, count)) return false;
    std::vector<std::pair<QPointF, double>> vertices;
    for (int i = 0; i < count; ++i) {
        QPointF p;
        if (!c.takePoint(10, p)) return false;
        double bulge = 0;
        // A vertex without its own 42 keeps bulge 0 and the cursor doesn't move.
        if (hasBulge) c.takeReal(42, bulge);
        vertices.emplace_back(p, bulge);
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        const auto& [from, bulge] = vertices[i];
        // The index wraps, so the last vertex's bulge shapes the segment back to the first.
        const QPointF to = vertices[(i + 1) % vertices.size()].first;
        AppendPoint(ring, from);
        BulgeArc arc;
        if (ArcOfBulge(from, to, bulge, arc)) {
            AppendArcPoints(ring, arc.centre, QPointF(arc.radius, 0), QPointF(0, arc.radius), arc.t0, arc.t1, false);
        }
    }
    return true;
}

// Angles of a clockwise edge are stored as if mirrored; the edge then runs from -start to -end.
void EdgeAngles(double start, double end, bool counterClockwise, double& t0, double& t1)
{
    constexpr double kTurn = 2 * std::numbers::pi;
    if (counterClockwise) {
        t0 = start * kDegree;
        t1 = end * kDegree;
        while (t1 <= t0) t1 += kTurn;
        while (t1 - t0 > kTurn) t1 -= kTurn;
    } else {
        t0 = -start * kDegree;
        t1 = -end * kDegree;
        while (t1 >= t0) t1 -= kTurn;
        while (t0 - t1 > kTurn) t1 += kTurn;
    }
}

bool ReadSplineEdge(Cursor& c, std::vector<QPointF>& ring)
{
    int degree = 3, rational = 0, periodic = 0, knotCount = 0, controlCount = 0;
    c.takeInteger(94, degree);
    c.takeInteger(73, rational);
    c.takeInteger(74, periodic);
    if (!c.takeInteger(95, knotCount) || !c.takeInteger(96, controlCount)) return false;
    std::vector<double> knots, weights;
    std::vector<QPointF> control;
    for (int i = 0; i < knotCount; ++i) {
        double knot = 0;
        if (!c.takeReal(40, knot)) return false;
        knots.push_back(knot);
    }
    for (int i = 0; i < controlCount; ++i) {
        QPointF p;
        if (!c.takePoint(10, p)) return false;
        control.push_back(p);
        double weight = 1;
        if (c.takeReal(42, weight)) weights.push_back(weight);
    }
    // Newer files add fit data; its count shares the code of the loop's source-object count that
    // follows the edges, and only what comes after it tells the two apart.
    std::vector<QPointF> fit;
    // Followed by 11 it counts fit points; followed by 72 (the next edge) or another 97 (the
    // loop's own count) it is a fit count with no points. Otherwise it is left in place for
    // HatchBoundaryLoopsInPlane.
    if (c.is(97) && (c.nextCode() == 11 || c.nextCode() == 72 || c.nextCode() == 97)) {
        int fitCount = 0;
        c.takeInteger(97, fitCount);
        for (int i = 0; i < fitCount; ++i) {
            QPointF p;
            if (!c.takePoint(11, p)) break;
            fit.push_back(p);
        }
        QPointF tangent;
        // The tangents are read only to move past them; left there, they would stand where the
        // next edge's 72 is expected and end the loop.
        c.takePoint(12, tangent);
        c.takePoint(13, tangent);
    }
    // Weights count only when every control point has one; a partial set could not be matched to
    // its points.
    std::vector<QPointF> points = SampleSpline(degree, knots, control, weights.size() == control.size() ? weights : std::vector<double>());
    // With no sampled curve, the fit points, or else the control points, stand in as a chain of
    // straight pieces.
    if (points.empty()) points = fit.empty() ? control : fit;
    for (QPointF p : points) AppendPoint(ring, p);
    return true;
}

// Edges are joined in stored order, without a check that they meet: a gap becomes a straight side
// of the ring.
bool ReadEdgeLoop(Cursor& c, std::vector<QPointF>& ring)
{
    int count = 0;
    if (!c.takeInteger(93, count)) return false;
    for (int i = 0; i < count; ++i) {
        int type = 0;
        if (!c.takeInteger(72, type)) return false;
        switch (type) {
        case 1: {
            QPointF from, to;
            if (!c.takePoint(10, from) || !c.takePoint(11, to)) return false;
            AppendPoint(ring, from);
            AppendPoint(ring, to);
            break;
        }
        case 2: {
            QPointF centre;
            double radius = 0, start = 0, end = 360;
            int counterClockwise = 1;
            if (!c.takePoint(10, centre) || !c.takeReal(40, radius)) return false;
            c.takeReal(50, start);
            c.takeReal(51, end);
            c.takeInteger(73, counterClockwise);
            double t0 = 0, t1 = 0;
            EdgeAngles(start, end, counterClockwise != 0, t0, t1);
            std::vector<QPointF> arc;
            // Sampled apart from the ring so that each point passes through AppendPoint and the
            // arc's first point merges with the previous edge's end.
            AppendArcPoints(arc, centre, QPointF(radius, 0), QPointF(0, radius), t0, t1);
            for (QPointF p : arc) AppendPoint(ring, p);
            break;
        }
        case 3: {
            QPointF centre, major;
            double ratio = 1, start = 0, end = 360;
            int counterClockwise = 1;
            if (!c.takePoint(10, centre) || !c.takePoint(11, major)) return false;
            c.takeReal(40, ratio);
            c.takeReal(50, start);
            c.takeReal(51, end);
            c.takeInteger(73, counterClockwise);
            double t0 = 0, t1 = 0;
            EdgeAngles(start, end, counterClockwise != 0, t0, t1);
            std::vector<QPointF> arc;
            // The minor axis is the major one turned a quarter left and scaled: major (4, 0) with
            // ratio 0.5 gives (0, 2).
            AppendArcPoints(arc, centre, major, QPointF(-major.y(), major.x()) * ratio, t0, t1);
            for (QPointF p : arc) AppendPoint(ring, p);
            break;
        }
        case 4:
            if (!ReadSplineEdge(c, ring)) return false;
            break;
        // The length of an unknown edge can't be told, so nothing after it could be read reliably.
        default: return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::vector<QPointF>> HatchBoundaryLoops(const EntityData& hatch)
{
    QTransform plane;
    std::vector<std::vector<QPointF>> loops = HatchBoundaryLoopsInPlane(hatch, plane);
    for (std::vector<QPointF>& ring : loops) {
        for (QPointF& p : ring) p = plane.map(p);
    }
    return loops;
}

std::vector<std::vector<QPointF>> HatchBoundaryLoopsInPlane(const EntityData& hatch, QTransform& plane)
{
    std::vector<std::vector<QPointF>> loops;
    const ObjectCoordinates ocs(hatch.normal());
    // Set before the early return, so the caller has a usable map even when there are no loops.
    plane = ocs.plane(hatch.point(10).z);
    const resbuf* countItem = hatch.find(91);
    if (!countItem) return loops;
    const int loopCount = EntityData::IntegerOf(countItem);
    Cursor c(countItem->rbnext);
    for (int i = 0; i < loopCount; ++i) {
        int flags = 0;
        if (!c.takeInteger(92, flags)) break;
        std::vector<QPointF> ring;
        // Bit 2 picks the layout: flags 7 is read as a polyline, flags 5 as edges.
        const bool read = flags & 2 ? ReadPolylineLoop(c, ring) : ReadEdgeLoop(c, ring);
        // The cursor may now be in the middle of a loop, so reading stops; loops already finished
        // are kept.
        if (!read) break;
        int sources = 0;
        if (c.takeInteger(97, sources)) {
            // Goes by the groups present rather than the count, so that the cursor reaches the
            // next loop's 92.
            while (c.take(330)) {
            }
        }
        // Closure is implied: (0,0), (4,0), (4,3), (0,0) is kept as three points. A loop with no
        // edges or vertices still yields an empty ring, so callers must accept one.
        if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
        loops.push_back(std::move(ring));
    }
    return loops;
}
