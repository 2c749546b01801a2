// A uniform grid over a display list's entities, so that a view of a small part of a large drawing
// visits only the entities near it. An entity is listed in every cell its box touches; entities
// that span many cells or reach everywhere are listed apart and always visited.
#pragma once

#include "WorldBox.h"

#include <cstdint>
#include <vector>

class EntityGrid {
public:
    // Boxes of the entities; an empty box reaches everywhere.
    void build(const std::vector<WorldBox>& boxes);
    // The entities whose cells meet the box, in ascending order; false when the box covers so much
    // of the grid that visiting every entity is cheaper.
    bool entitiesNear(const WorldBox& box, std::vector<uint32_t>& entities) const;

private:
    WorldBox m_bounds;
    int m_columns = 0, m_rows = 0;
    double m_cellWidth = 1, m_cellHeight = 1;
    std::vector<uint32_t> m_cellStart;  // per cell, into m_members; one more at the end
    std::vector<uint32_t> m_members;
    std::vector<uint32_t> m_everywhere;  // large and unbounded entities
    mutable std::vector<uint32_t> m_seen;  // per entity: the query that last listed it
    mutable uint32_t m_query = 0;
    bool cellRange(const WorldBox& box, int& column0, int& row0, int& column1, int& row1) const;
};
