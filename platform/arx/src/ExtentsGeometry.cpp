/*
 * Turns points, bulged segments, splines and conics into a growing world box. ObjectToWorld builds
 * a map that fits the collector's transform, ArcOfBulge yields a centre, radius and angles that
 * suit addConic, and SampleSpline yields points for add. Points and conics pass through addWorld,
 * which applies the extrusion. Transform and extrusion are read at each add, so they must be set
 * beforehand; changing them later does not move what the box already holds.
 */
#include "ExtentsGeometry.h"

#include <algorithm>
#include <numbers>

namespace arx::geometry {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

}  // namespace

Affine ObjectToWorld(const Vec3& extrusion)
{
    // Exact test: (0, 0, -1) goes on and gives x = (-1, 0, 0), y = (0, 1, 0), a mirrored plane.
    if (extrusion.x == 0 && extrusion.y == 0 && extrusion.z > 0) return {};  // nearly every entity
    const Vec3 n = Unit(extrusion);
    constexpr double kNearZ = 1.0 / 64;
    const Vec3 x = Unit(std::abs(n.x) < kNearZ && std::abs(n.y) < kNearZ ? Cross({0, 1, 0}, n) : Cross({0, 0, 1}, n),
                        {1, 0, 0});
    const Vec3 y = Unit(Cross(n, x), {0, 1, 0});
    return {x, y, n, {}};
}

bool ArcOfBulge(double fromX, double fromY, double toX, double toY, double bulge, BulgeArc& arc)
{
    if (!(std::abs(bulge) > 1e-12) || !std::isfinite(bulge)) return false;
    const double dx = toX - fromX, dy = toY - fromY;
    const double length = std::hypot(dx, dy);
    if (!(length > 0)) return false;
    // The centre lies on the chord's perpendicular, (1 - b^2) / 4b chord lengths from its middle.
    const double offset = (1 - bulge * bulge) / (4 * bulge);
    // dx and dy are not normalised, so offset counts chord lengths. From (0, 0) to (2, 0) with
    // bulge 0.5, offset is 0.375, the centre (1, 0.75) and the radius 1.25. A negative bulge puts
    // the centre on the other side.
    arc.centreX = (fromX + toX) / 2 - dy * offset;
    arc.centreY = (fromY + toY) / 2 + dx * offset;
    arc.radius = std::hypot(fromX - arc.centreX, fromY - arc.centreY);
    arc.t0 = std::atan2(fromY - arc.centreY, fromX - arc.centreX);
    arc.t1 = arc.t0 + 4 * std::atan(bulge);
    return true;
}

std::vector<Vec3> SampleSpline(int degree, const std::vector<double>& knots, const std::vector<Vec3>& control,
                               const std::vector<double>& weights)
{
    std::vector<Vec3> points;
    const size_t p = degree > 0 ? static_cast<size_t>(degree) : 0;
    if (p == 0 || control.size() < p + 1 || knots.size() != control.size() + p + 1) return points;
    if (!weights.empty() && weights.size() != control.size()) return points;
    for (size_t i = 1; i < knots.size(); ++i) {
        if (!(knots[i] >= knots[i - 1])) return points;
    }
    // Positive weights keep the blended w above zero for the division in evaluate.
    for (double w : weights) {
        if (!(w > 0)) return points;
    }
    const size_t last = control.size() - 1;  // n
    // The curve runs from knots[p] to knots[n + 1]; a positive length guarantees the loop below a
    // non-empty span.
    if (!(knots[last + 1] > knots[p])) return points;

    // de Boor's algorithm in homogeneous coordinates, on the span [knots[k], knots[k + 1]).
    struct Weighted {
        Vec3 p;
        double w;
    };
    std::vector<Weighted> d(p + 1);
    auto evaluate = [&](size_t k, double u) {
        for (size_t j = 0; j <= p; ++j) {
            const size_t i = j + k - p;
            const double w = weights.empty() ? 1.0 : weights[i];
            d[j] = {control[i] * w, w};
        }
        for (size_t r = 1; r <= p; ++r) {
            // Downwards, because d[j - 1] must still hold the previous round's value.
            for (size_t j = p; j >= r; --j) {
                const double low = knots[j + k - p], high = knots[j + 1 + k - r];
                const double alpha = high > low ? (u - low) / (high - low) : 0.0;
                d[j] = {d[j - 1].p * (1 - alpha) + d[j].p * alpha, d[j - 1].w * (1 - alpha) + d[j].w * alpha};
            }
        }
        const double w = d[p].w;
        points.push_back(w != 0 ? d[p].p * (1 / w) : d[p].p);
    };
    // Dense enough that the box of the samples misses the curve's by a tiny part of its size.
    constexpr int kSamplesPerSpan = 32;
    size_t lastSpan = p;
    for (size_t k = p; k <= last; ++k) {
        if (!(knots[k + 1] > knots[k])) continue;
        lastSpan = k;
        for (int s = 0; s < kSamplesPerSpan; ++s) {
            evaluate(k, knots[k] + (knots[k + 1] - knots[k]) * s / kSamplesPerSpan);
        }
    }
    // Each span stops short of its end, so the final point is added here. A cubic with knots 0 0 0
    // 0 1 1 1 1 gives 32 + 1 points.
    evaluate(lastSpan, knots[last + 1]);
    return points;
}

void ExtentsCollector::addWorld(const Vec3& world)
{
    if (!world.isFinite()) return;
    m_box.addPoint(AcGePoint3d(world.x, world.y, world.z));
    if (extrusion.x != 0 || extrusion.y != 0 || extrusion.z != 0) {
        const Vec3 moved = world + extrusion;
        m_box.addPoint(AcGePoint3d(moved.x, moved.y, moved.z));
    }
}

void ExtentsCollector::add(const Vec3& local)
{
    addWorld(transform.apply(local));
}

void ExtentsCollector::addConic(const Vec3& centre, const Vec3& u, const Vec3& v, double t0, double t1)
{
    // An affine map keeps this form even when it leaves wu and wv unequal or no longer
    // perpendicular.
    const Vec3 c = transform.apply(centre), wu = transform.applyVector(u), wv = transform.applyVector(v);
    auto at = [&](double t) { return c + wu * std::cos(t) + wv * std::sin(t); };
    double low = std::min(t0, t1), high = std::max(t0, t1);
    if (!std::isfinite(low) || !std::isfinite(high)) return;
    if (high - low >= kTurn) {
        low = 0;
        high = kTurn;
    }
    addWorld(at(low));
    addWorld(at(high));
    // Along each world axis the curve is c + a cos(t - phi): its extremes lie at phi and phi + pi,
    // and count where the curve reaches them.
    for (int axis = 0; axis < 3; ++axis) {
        const double phi = std::atan2(wv[axis], wu[axis]);
        // Starts at the first extreme not below low. For a unit circle's arc from 45 to 135
        // degrees, y has phi = 90 and adds the top, while x starts at 180 and adds nothing.
        for (double t = phi + std::ceil((low - phi) / std::numbers::pi) * std::numbers::pi; t <= high;
             t += std::numbers::pi) {
            addWorld(at(t));
        }
    }
}

void ExtentsCollector::addWorldBox(const AcDbExtents& box)
{
    // An empty box adds nothing; a valid one is taken without transform or extrusion.
    if (!box.isValid()) return;
    m_box.addExt(box);
}

}  // namespace arx::geometry
