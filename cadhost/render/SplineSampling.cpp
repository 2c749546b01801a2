/*
 * Control points are multiplied by their weights up front, so a rational curve needs only linear
 * blends in x, y and w, and one division by w at the end. Each knot span of positive length is
 * sampled from its start up to but not including its end, so neighbouring spans share no sample,
 * and the curve's end is added last.
 */
#include "SplineSampling.h"

#include <cmath>

namespace {

struct Homogeneous {
    double x, y, w;
};

// De Boor's evaluation in the span [knots[span], knots[span + 1]).
QPointF Evaluate(int degree, const std::vector<double>& knots, const std::vector<Homogeneous>& control, size_t span, double t)
{
    std::vector<Homogeneous> d(static_cast<size_t>(degree) + 1);
    for (int j = 0; j <= degree; ++j) d[j] = control[span - degree + j];
    for (int r = 1; r <= degree; ++r) {
        // Runs downwards because d[j] needs d[j - 1] from the previous round, which an upward loop
        // would already have overwritten.
        for (int j = degree; j >= r; --j) {
            const size_t i = span - degree + j;
            const double denominator = knots[i + degree - r + 1] - knots[i];
            const double alpha = denominator != 0 ? (t - knots[i]) / denominator : 0;
            d[j] = {(1 - alpha) * d[j - 1].x + alpha * d[j].x, (1 - alpha) * d[j - 1].y + alpha * d[j].y,
                    (1 - alpha) * d[j - 1].w + alpha * d[j].w};
        }
    }
    const Homogeneous& p = d[degree];
    return p.w != 0 ? QPointF(p.x / p.w, p.y / p.w) : QPointF(p.x, p.y);
}

}  // namespace

std::vector<QPointF> SampleSpline(int degree, const std::vector<double>& knots, const std::vector<QPointF>& controlPoints,
                                  const std::vector<double>& weights, int samplesPerSpan)
{
    const size_t count = controlPoints.size();
    if (degree < 1 || degree > 25 || count < static_cast<size_t>(degree) + 1) return {};
    // Four control points of degree 3 need 4 + 3 + 1 = 8 knots; this also keeps every knot index
    // below in range.
    if (knots.size() != count + degree + 1) return {};
    for (size_t i = 1; i < knots.size(); ++i) {
        if (!(knots[i] >= knots[i - 1])) return {};  // falling or not a number
    }
    std::vector<Homogeneous> control(count);
    // A weight list of another length is ignored as a whole, while a single weight that is not
    // positive counts as 1.
    const bool rational = weights.size() == count;
    for (size_t i = 0; i < count; ++i) {
        const double w = rational && weights[i] > 0 ? weights[i] : 1;
        control[i] = {controlPoints[i].x() * w, controlPoints[i].y() * w, w};
    }
    std::vector<QPointF> points;
    for (size_t span = degree; span < count; ++span) {
        const double from = knots[span], to = knots[span + 1];
        // Repeated knots make spans of no length, which would only repeat a point.
        if (!(to > from)) continue;
        for (int s = 0; s < samplesPerSpan; ++s) points.push_back(Evaluate(degree, knots, control, span, from + (to - from) * s / samplesPerSpan));
    }
    if (points.empty()) return {};
    // The end of the last span, where the curve ends.
    size_t last = count - 1;
    while (last >= static_cast<size_t>(degree) && !(knots[last + 1] > knots[last])) --last;
    points.push_back(Evaluate(degree, knots, control, last, knots[last + 1]));
    return points;
}
