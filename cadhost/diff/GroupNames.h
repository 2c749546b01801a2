// Names of DXF group codes, for people reading what changed: one table, a row of names per entity
// type over the names a code has in every entity. The lines of standard output, the HTML report and
// the drawing text of --textconv all name a group through it.
#pragma once

#include <string>
#include <string_view>

namespace report {

// The name a group code has in every entity ("layer" 8, "colour" 62, "point" 10 to 18, "extended
// data" -3, "application" 1001 ...); empty where the meaning depends on the entity's type. The
// JSON's "name" of a change.
std::string CommonGroupName(int code);
// The name of the code in an entity of the type ("LINE", "VERTEX", "ATTRIB"): the type's own where
// its row has one ("radius" 40 of a circle, "end point" 11 of a line), else the common name.
std::string GroupName(std::string_view type, int code);
// "40 radius", "8 layer", "71" (no name).
std::string GroupLabel(std::string_view type, int code);

}  // namespace report
