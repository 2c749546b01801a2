// The boundary loops of a hatch, each a closed ring of points in world coordinates (edges of lines,
// circular and elliptical arcs and splines, or a polyline with bulges).
#pragma once

#include <QPointF>

#include <vector>

class EntityData;

std::vector<std::vector<QPointF>> HatchBoundaryLoops(const EntityData& hatch);
