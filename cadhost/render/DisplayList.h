// A drawing's model space as the windows draw it: primitives in world coordinates with resolved
// colours, grouped by the entity they come from, with each entity's bounding box. Built once per
// state of the drawing and shared by the windows that show it.
#pragma once

#include "EntityGrid.h"
#include "PrimitiveList.h"

#include <dbid.h>

#include <cstdint>
#include <vector>

struct DisplayEntity {
    AcDbObjectId id;
    uint32_t first = 0;  // primitives[first, first + count)
    uint32_t count = 0;
    WorldBox box;        // empty when the entity reaches everywhere (rays, construction lines)
    bool unbounded = false;
};

class DisplayList {
public:
    PrimitiveList content;
    std::vector<DisplayEntity> entities;  // in drawing order
    WorldBox extents;
    size_t skippedEntities = 0;  // entities of types the windows do not draw

    // The index of the entity with that id, or -1.
    int entityIndex(const AcDbObjectId& id) const;
    const EntityGrid& grid() const { return m_grid; }
    // Called once the entities are in: makes the look-ups by id and by place possible.
    void indexEntities();

private:
    std::vector<uint32_t> m_byId;  // entity indices sorted by id
    EntityGrid m_grid;
};
