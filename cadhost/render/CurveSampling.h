// Curves turned into points where a primitive needs a plain outline (filled areas, boundary loops).
#pragma once

#include <QPointF>

#include <vector>

// The arc a polyline segment with a bulge (the tangent of a quarter of its included angle, positive
// counter-clockwise) makes between two points; false for a straight segment.
struct BulgeArc {
    QPointF centre;
    double radius = 0;
    double t0 = 0, t1 = 0;  // angles from the centre, t1 - t0 the signed included angle
};
bool ArcOfBulge(QPointF from, QPointF to, double bulge, BulgeArc& arc);

// Points of centre + u cos t + v sin t for t from t0 to t1 (either way), the start point included
// unless the caller already has it.
void AppendArcPoints(std::vector<QPointF>& points, QPointF centre, QPointF u, QPointF v, double t0, double t1,
                     bool includeStart = true);
