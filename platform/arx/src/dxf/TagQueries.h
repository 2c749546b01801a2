// Questions asked of one object's tags by more than one part of the platform: where its handle
// stands, who owns it, the first value of a group. They only read the tags and the drawing's
// bytes, so one drawing's objects may be asked side by side.
#pragma once

#include "dxf/DxfModel.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace dxf {

// Groups of an entity's common data (layer, linetype, colour, handle, owner ...). R12 writers put
// the handle anywhere among them (one surveying instrument writes it after 8, 62 and 6), and some
// writers leave out the marker of the class that follows them.
bool IsCommonEntityGroup(int code);

// Where an object's handle group stands among its tags, or -1 for none. An entity's handle is its
// group 5 wherever it stands among the common groups, before the first group of its own class;
// other objects carry it right after the type (DIMSTYLE as 105).
size_t HandleTagAt(const Drawing& drawing, std::span<const Tag> tags, bool isEntity);

// The owner's handle, 0 for none: the first 330 outside the application groups
// ({ACAD_REACTORS ... }, which come before it and hold 330s of their own), before the first
// subclass marker and the extended data.
uint64_t OwnerHandleOf(const Drawing& drawing, std::span<const Tag> tags);

// The first group of the code before the extended data: its number in `value` (left as it was
// when there is none, which gives false), or its text decoded (empty when there is none).
bool FirstIntOf(const Drawing& drawing, std::span<const Tag> tags, int code, int64_t& value);
std::string FirstTextOf(const Drawing& drawing, std::span<const Tag> tags, int code);

}  // namespace dxf
