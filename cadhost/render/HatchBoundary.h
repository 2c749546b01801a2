// The boundary loops of a hatch, each a closed ring of points in world coordinates (edges of lines,
// circular and elliptical arcs and splines, or a polyline with bulges).
#pragma once

#include <QPointF>
#include <QTransform>

#include <vector>

class EntityData;

std::vector<std::vector<QPointF>> HatchBoundaryLoops(const EntityData& hatch);

// The same loops in the hatch's own plane (where its pattern lines are given), and the plane's
// map to world coordinates.
std::vector<std::vector<QPointF>> HatchBoundaryLoopsInPlane(const EntityData& hatch, QTransform& plane);
