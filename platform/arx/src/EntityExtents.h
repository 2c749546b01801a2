// Geometric extents of the entities the host computes them for, read from their groups: curves by
// what they sweep, hatches by their boundary paths, block references and dimensions by their
// blocks' entities placed as the reference places them, texts by an estimated text box, all in
// world coordinates. An entity without computable extents (infinite lines, bodies held as solid
// models, shapes and frames whose geometry is not in the drawing) answers false.
#pragma once

#include "ExtentsGeometry.h"

#include <cstdint>

namespace arx {

struct DatabaseImpl;
class EntityGroups;

// Adds the record's extents to the collector, through the collector's transform; false (and
// nothing added) when it has none. depth counts the block references around it.
bool AddEntityExtents(const DatabaseImpl& db, uint32_t record, geometry::ExtentsCollector& out, int depth = 0);

// The box of a single-line text (TEXT, ATTRIB, ATTDEF) of the text in group textCode, placed by its
// alignment, rotation, obliqueness and mirroring, and the box of a multiline text placed by its
// attachment and direction. The stand-in has no fonts: a character is taken as kCharacterWidth text
// heights wide, and a multiline text's own measures (groups 42 and 43) are used where it has them.
constexpr double kCharacterWidth = 0.7;
bool AddTextExtents(const EntityGroups& text, int textCode, int verticalCode, geometry::ExtentsCollector& out);
bool AddMTextExtents(const EntityGroups& text, geometry::ExtentsCollector& out);

}  // namespace arx
