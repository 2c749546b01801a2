// A pattern hatch's lines as its own pattern definition gives them: per family of parallel lines
// its angle (53), a point of its first line (43, 44), the offset to the next line (45, 46) and its
// dashes (79 and as many 49: a dash, a gap when negative, a dot when 0), all in the hatch's plane
// and already scaled and turned by the hatch. Clipped to the boundary loops even-odd, as the fill
// would be.
#pragma once

#include <QPointF>

#include <cstddef>
#include <vector>

class EntityData;

// Appends the pattern's segments to `segments`, two ends each, in the plane of the loops. False,
// and nothing appended, when the hatch holds no pattern lines or they would give more than
// `mostSegments` (a pattern too dense to draw line by line).
bool HatchPatternSegments(const EntityData& hatch, const std::vector<std::vector<QPointF>>& loops, size_t mostSegments,
                          std::vector<QPointF>& segments);
