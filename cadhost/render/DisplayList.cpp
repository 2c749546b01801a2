/*
 * Looks entities up by binary search over indices sorted by id, and hands their boxes to the grid;
 * indexEntities makes both and must run again whenever entities changes.
 */
#include "DisplayList.h"

#include <algorithm>

int DisplayList::entityIndex(const AcDbObjectId& id) const
{
    auto found = std::lower_bound(m_byId.begin(), m_byId.end(), id,
                                  [this](uint32_t index, const AcDbObjectId& wanted) { return entities[index].id < wanted; });
    // lower_bound stops at the first id not below the wanted one, which for a missing id is
    // another entity or the end.
    if (found == m_byId.end() || entities[*found].id != id) return -1;
    return static_cast<int>(*found);
}

void DisplayList::indexEntities()
{
    m_byId.resize(entities.size());
    for (uint32_t i = 0; i < m_byId.size(); ++i) m_byId[i] = i;
    std::sort(m_byId.begin(), m_byId.end(), [this](uint32_t a, uint32_t b) { return entities[a].id < entities[b].id; });
    std::vector<WorldBox> boxes;
    boxes.reserve(entities.size());
    // An unbounded entity still gets an empty box, so box positions match entity indices.
    for (const DisplayEntity& entity : entities) boxes.push_back(entity.unbounded ? WorldBox() : entity.box);
    m_grid.build(boxes);
}

WorldBox PlacedBox(const WorldBox& box, const QTransform& transform)
{
    WorldBox placed;
    if (box.isEmpty()) return placed;
    for (const QPointF corner : {QPointF(box.minX, box.minY), QPointF(box.maxX, box.minY), QPointF(box.minX, box.maxY),
                                 QPointF(box.maxX, box.maxY)}) {
        const QPointF at = transform.map(corner);
        placed.add(at.x(), at.y());
    }
    return placed;
}
