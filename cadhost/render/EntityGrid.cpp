/*
 * Sorts entity boxes into a uniform grid so that a query need not look at each entity. build has
 * to come first: it lays the grid over the union of the boxes and packs the members of all cells
 * into one array, with m_cellStart marking where each cell begins. entitiesNear gathers the
 * members of the cells a box touches together with m_everywhere. Entities whose own boxes miss the
 * query can be among them, because cells are compared and not boxes.
 */
#include "EntityGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// About this many entities to a cell; an entity over more cells than kLargeCells is visited always.
constexpr double kEntitiesPerCell = 8;
constexpr int kMostCells = 1024;
constexpr long kLargeCells = 64;

}  // namespace

bool EntityGrid::cellRange(const WorldBox& box, int& column0, int& row0, int& column1, int& row1) const
{
    if (m_columns == 0 || box.isEmpty() || !box.intersects(m_bounds)) return false;
    auto cell = [](double offset, double size, int count) {
        // The upper clamp is needed at the far edge: with ten cells of width 10, offset 100 gives
        // 10, which becomes the last cell, 9.
        return std::clamp(static_cast<int>(std::floor(offset / size)), 0, count - 1);
    };
    column0 = cell(box.minX - m_bounds.minX, m_cellWidth, m_columns);
    column1 = cell(box.maxX - m_bounds.minX, m_cellWidth, m_columns);
    row0 = cell(box.minY - m_bounds.minY, m_cellHeight, m_rows);
    row1 = cell(box.maxY - m_bounds.minY, m_cellHeight, m_rows);
    return true;
}

void EntityGrid::build(const std::vector<WorldBox>& boxes)
{
    *this = EntityGrid();
    m_seen.assign(boxes.size(), 0);
    for (const WorldBox& box : boxes) m_bounds.add(box);
    if (m_bounds.isEmpty()) {
        for (uint32_t i = 0; i < boxes.size(); ++i) m_everywhere.push_back(i);
        return;
    }
    // For 3200 boxes this gives 3200 / 8 = 400 cells, so 20 columns and 20 rows.
    const int side = std::clamp(static_cast<int>(std::ceil(std::sqrt(boxes.size() / kEntitiesPerCell))), 1, kMostCells);
    m_columns = m_rows = side;
    m_cellWidth = std::max(m_bounds.width() / side, 1e-300);
    m_cellHeight = std::max(m_bounds.height() / side, 1e-300);

    // Two passes: count the members of each cell, then place them.
    std::vector<uint32_t> counts(static_cast<size_t>(m_columns) * m_rows + 1, 0);
    std::vector<char> large(boxes.size(), 0);
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        int c0, r0, c1, r1;
        if (!cellRange(boxes[i], c0, r0, c1, r1) || static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1) > kLargeCells) {
            // An empty box has no cells and lands here too, so its entity is part of every list a
            // query fills.
            large[i] = 1;
            m_everywhere.push_back(i);
            continue;
        }
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) ++counts[static_cast<size_t>(r) * m_columns + c];
        }
    }
    m_cellStart.assign(counts.size(), 0);
    // Counts of 2, 0 and 3 give starts 0, 2, 2 and 5; the extra last entry marks the end of the
    // last cell.
    for (size_t cell = 1; cell < counts.size(); ++cell) m_cellStart[cell] = m_cellStart[cell - 1] + counts[cell - 1];
    m_members.resize(m_cellStart.back());
    std::vector<uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        int c0, r0, c1, r1;
        if (large[i] || !cellRange(boxes[i], c0, r0, c1, r1)) continue;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) m_members[fill[static_cast<size_t>(r) * m_columns + c]++] = i;
        }
    }
}

bool EntityGrid::entitiesNear(const WorldBox& box, std::vector<uint32_t>& entities) const
{
    entities.clear();
    int c0 = 0, r0 = 0, c1 = -1, r1 = -1;
    const bool inGrid = cellRange(box, c0, r0, c1, r1);
    // A quarter of the grid or more: the straight walk over all entities is as quick.
    if (inGrid && static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1) * 4 > static_cast<long>(m_columns) * m_rows) return false;
    // A fresh number marks the entities met in this query, so m_seen needs clearing only when the
    // counter wraps to 0, the mark of entities not yet met.
    if (++m_query == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    for (uint32_t i : m_everywhere) {
        m_seen[i] = m_query;
        entities.push_back(i);
    }
    if (inGrid) {
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const size_t cell = static_cast<size_t>(r) * m_columns + c;
                for (uint32_t m = m_cellStart[cell]; m < m_cellStart[cell + 1]; ++m) {
                    const uint32_t i = m_members[m];
                    if (m_seen[i] == m_query) continue;
                    m_seen[i] = m_query;
                    entities.push_back(i);
                }
            }
        }
    }
    std::sort(entities.begin(), entities.end());  // drawing order
    return true;
}
