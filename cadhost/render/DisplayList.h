// A drawing's model space as the windows draw it: primitives in world coordinates with resolved
// colours, grouped by the entity they come from, with each entity's bounding box. Built once per
// state of the drawing and shared by the windows that show it.
#pragma once

#include "EntityGrid.h"
#include "PrimitiveList.h"

#include <dbid.h>

#include <QTransform>

#include <cstdint>
#include <vector>

struct DisplayEntity {
    AcDbObjectId id;
    uint32_t first = 0;  // primitives[first, first + count)
    uint32_t count = 0;
    uint32_t firstPlacement = 0;  // placements[firstPlacement, firstPlacement + placementCount)
    uint32_t placementCount = 0;
    WorldBox box;        // empty when the entity reaches everywhere (rays, construction lines)
    bool unbounded = false;
    uint32_t rgb = 0;    // what it shows as when it is smaller than a pixel
};

// Where a block is placed: by a reference of the drawing, or by one inside another block.
struct BlockPlacement {
    uint32_t block = 0;      // into DisplayList::blocks
    QTransform transform;    // the block's coordinates to those of what places it
    StatedColour colour;     // the reference's colour, as far as it is resolved there
    uint32_t at = 0;         // in a block: how many of its own primitives come before it in drawing order
};

// A block's definition as the windows draw it, read once however often it is placed: its own
// primitives, in its coordinates with colours as stated, and the blocks it places in turn. Nested
// blocks are not copied into it, so that a few kilobytes of blocks placing blocks twice over
// cannot become gigabytes of primitives.
struct DisplayBlock {
    PrimitiveList content;
    std::vector<BlockPlacement> placements;  // in drawing order
    WorldBox box;                            // of all it draws, nested blocks included
    bool unbounded = false;                  // it draws a ray or a construction line somewhere
    uint64_t primitivesDrawn = 0;            // with its nested blocks, each path counted (saturating)
};

struct DisplayLayer {
    uint32_t rgb = 0xFFFFFF;
    bool visible = true;
};

// The box that holds a box placed by the transform: its four corners mapped.
WorldBox PlacedBox(const WorldBox& box, const QTransform& transform);

class DisplayList {
public:
    PrimitiveList content;
    std::vector<DisplayEntity> entities;  // in drawing order
    // References whose blocks would give too many primitives to copy out: drawn from their blocks
    // when painted, with the layers to resolve their colours.
    std::vector<BlockPlacement> placements;
    std::vector<DisplayBlock> blocks;
    std::vector<DisplayLayer> layers;
    int layerZero = 0;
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
