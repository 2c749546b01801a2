// The primitives of one entity, from its data list, in the coordinates of the space it lies in (the
// world for model space, the block's own for a block's contents). One function per drawn type,
// found by the type name; block references and dimensions are placed by the display list builder.
#pragma once

class EntityData;
class PrimitiveWriter;

// False when the type is not one the windows draw.
bool AddEntityGeometry(const EntityData& entity, PrimitiveWriter& out, bool inBlock);
