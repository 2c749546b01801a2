#include "CurveSampling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool ArcOfBulge(QPointF from, QPointF to, double bulge, BulgeArc& arc)
{
    if (!(std::abs(bulge) > 1e-12) || !std::isfinite(bulge)) return false;
    const QPointF chord = to - from;
    const double length = std::hypot(chord.x(), chord.y());
    if (!(length > 0)) return false;
    // The centre lies on the chord's perpendicular, (1 - b^2) / 4b chord lengths from its middle.
    const QPointF left(-chord.y() / length, chord.x() / length);
    const double offset = (1 - bulge * bulge) / (4 * bulge) * length;
    arc.centre = (from + to) / 2 + left * offset;
    arc.radius = std::hypot(from.x() - arc.centre.x(), from.y() - arc.centre.y());
    arc.t0 = std::atan2(from.y() - arc.centre.y(), from.x() - arc.centre.x());
    arc.t1 = arc.t0 + 4 * std::atan(bulge);
    return true;
}

void AppendArcPoints(std::vector<QPointF>& points, QPointF centre, QPointF u, QPointF v, double t0, double t1, bool includeStart)
{
    // Two degrees a step: smooth at the sizes filled areas are seen at.
    constexpr double kStep = std::numbers::pi / 90;
    const int steps = std::clamp(static_cast<int>(std::ceil(std::abs(t1 - t0) / kStep)), 1, 4096);
    for (int i = includeStart ? 0 : 1; i <= steps; ++i) {
        const double t = t0 + (t1 - t0) * i / steps;
        points.push_back(centre + u * std::cos(t) + v * std::sin(t));
    }
}
