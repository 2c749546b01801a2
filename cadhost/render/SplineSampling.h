// Points along a B-spline curve (rational when weights are given), from its degree, knot vector and
// control points. Empty when the data do not make a curve.
#pragma once

#include <QPointF>

#include <vector>

std::vector<QPointF> SampleSpline(int degree, const std::vector<double>& knots, const std::vector<QPointF>& controlPoints,
                                  const std::vector<double>& weights, int samplesPerSpan = 16);
