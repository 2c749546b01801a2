/*
 * Turns a DXF group code into words by looking first in the row of the entity's type, then in the
 * names common to all entities, then in the pointer ranges. GroupLabel calls GroupName, which
 * falls back on CommonGroupName, and a code none of them knows comes back as an empty name. The
 * tables are constant and the functions keep no state, so they can be called in any order. A name
 * added to a type's row therefore hides the common one for that type alone.
 */
#include "GroupNames.h"

#include <algorithm>
#include <initializer_list>

namespace report {

namespace {

// The name is a pointer to a string literal and is never null in the tables, which lets Find use
// null to mean that the code is not there.
struct Named {
    int code;
    const char* name;
};

// The list does not own its elements, it only views an array made from the braces. That array
// lives as long as the row it was written in, so rows belong in a table of static lifetime such as
// kTypes; a copy of a shorter-lived row would be left pointing at nothing.
struct TypeRow {
    const char* type;
    std::initializer_list<Named> names;
};

// What a code means in every entity: its common part (AcDbEntity), the extended data, and the
// neutral names of texts and points where a type has none of its own.
const std::initializer_list<Named> kCommon = {
    {-3, "extended data"},
    {0, "type"},
    {1, "text"},
    {5, "handle"},
    {6, "linetype"},
    {7, "text style"},
    {8, "layer"},
    {10, "point"}, {11, "point"}, {12, "point"}, {13, "point"}, {14, "point"},
    {15, "point"}, {16, "point"}, {17, "point"}, {18, "point"},
    {39, "thickness"},
    {48, "linetype scale"},
    {60, "visibility"},
    {62, "colour"},
    {67, "paper space"},
    {100, "subclass"},
    {102, "group"},
    {210, "extrusion"},
    {347, "material"},
    {370, "lineweight"},
    {390, "plot style"},
    {410, "layout"},
    {420, "true colour"},
    {430, "colour name"},
    {440, "transparency"},
    {1000, "extended text"},
    {1001, "application"},
    {1002, "extended data brace"},
    {1003, "extended layer"},
    {1004, "extended bytes"},
    {1005, "extended handle"},
    {1010, "extended point"},
    {1011, "extended position"},
    {1012, "extended displacement"},
    {1013, "extended direction"},
    {1040, "extended real"},
    {1041, "extended distance"},
    {1042, "extended scale"},
    {1070, "extended integer"},
    {1071, "extended long"},
};

// Each type's own names, by DXF type name as group 0 and the result file give it.
const TypeRow kTypes[] = {
    {"3DFACE", {{10, "first corner"}, {11, "second corner"}, {12, "third corner"}, {13, "fourth corner"},
                {70, "invisible edges"}}},
    {"ARC", {{10, "centre"}, {40, "radius"}, {50, "start angle"}, {51, "end angle"}}},
    {"ATTDEF", {{1, "default value"}, {2, "tag"}, {3, "prompt"}, {10, "insertion point"}, {11, "alignment point"},
                {40, "height"}, {41, "width factor"}, {50, "rotation"}, {51, "oblique angle"}, {70, "flags"},
                {71, "mirror flags"}, {72, "horizontal alignment"}, {74, "vertical alignment"}}},
    {"ATTRIB", {{1, "value"}, {2, "tag"}, {10, "insertion point"}, {11, "alignment point"}, {40, "height"},
                {41, "width factor"}, {50, "rotation"}, {51, "oblique angle"}, {70, "flags"}, {71, "mirror flags"},
                {72, "horizontal alignment"}, {74, "vertical alignment"}}},
    {"CIRCLE", {{10, "centre"}, {40, "radius"}}},
    {"DIMENSION", {{1, "dimension text"}, {2, "block"}, {3, "dimension style"}, {10, "definition point"},
                   {11, "text position"}, {12, "clone insertion point"}, {13, "first definition point"},
                   {14, "second definition point"}, {15, "third definition point"}, {16, "arc point"},
                   {40, "leader length"}, {42, "measurement"}, {50, "rotation"}, {52, "oblique angle"},
                   {53, "text rotation"}, {70, "dimension type"}, {71, "attachment"}}},
    {"ELLIPSE", {{10, "centre"}, {11, "major axis end"}, {40, "axis ratio"}, {41, "start parameter"},
                 {42, "end parameter"}}},
    // A hatch's 10, 72 and 73 mean one thing in its boundary and another outside it: no names.
    {"HATCH", {{2, "pattern"}, {41, "pattern scale"}, {43, "pattern line base x"}, {44, "pattern line base y"},
               {45, "pattern line offset x"}, {46, "pattern line offset y"}, {47, "pixel size"}, {49, "dash length"},
               {52, "pattern angle"}, {53, "pattern line angle"}, {70, "solid fill"}, {71, "associative"},
               {75, "hatch style"}, {76, "pattern type"}, {77, "double"}, {78, "pattern lines"}, {79, "dashes"},
               {91, "boundary paths"}, {92, "boundary path type"}, {93, "edges"}, {97, "source objects"},
               {98, "seed points"}}},
    {"IMAGE", {{10, "insertion point"}, {11, "u direction"}, {12, "v direction"}, {13, "size"}, {70, "display flags"},
               {280, "clipping"}, {281, "brightness"}, {282, "contrast"}, {283, "fade"}, {340, "image definition"}}},
    {"INSERT", {{2, "block"}, {10, "insertion point"}, {41, "x scale"}, {42, "y scale"}, {43, "z scale"},
                {44, "column spacing"}, {45, "row spacing"}, {50, "rotation"}, {66, "attributes follow"},
                {70, "columns"}, {71, "rows"}}},
    {"LEADER", {{3, "dimension style"}, {10, "vertex"}, {40, "text height"}, {41, "text width"}, {71, "arrowhead"},
                {72, "path type"}, {73, "creation flag"}, {76, "vertices"}, {340, "annotation"}}},
    {"LINE", {{10, "start point"}, {11, "end point"}}},
    {"LWPOLYLINE", {{10, "vertex"}, {38, "elevation"}, {40, "start width"}, {41, "end width"}, {42, "bulge"},
                    {43, "constant width"}, {70, "flags"}, {90, "vertices"}}},
    {"MLINE", {{2, "style"}, {10, "start point"}, {11, "vertex"}, {12, "segment direction"}, {13, "miter direction"},
               {40, "scale"}, {41, "element parameter"}, {70, "justification"}, {71, "flags"}, {72, "vertices"},
               {73, "elements"}, {340, "style object"}}},
    {"MTEXT", {{1, "text"}, {3, "more text"}, {10, "insertion point"}, {11, "direction"}, {40, "height"},
               {41, "width"}, {42, "actual width"}, {43, "actual height"}, {44, "line spacing"}, {50, "rotation"},
               {71, "attachment"}, {72, "drawing direction"}, {73, "line spacing style"}}},
    {"POINT", {{10, "location"}, {50, "x axis angle"}}},
    {"POLYLINE", {{10, "elevation point"}, {40, "start width"}, {41, "end width"}, {66, "vertices follow"},
                  {70, "flags"}, {71, "mesh m count"}, {72, "mesh n count"}, {73, "smooth m density"},
                  {74, "smooth n density"}, {75, "smooth surface type"}}},
    {"RAY", {{10, "start point"}, {11, "direction"}}},
    {"SHAPE", {{2, "shape"}, {10, "insertion point"}, {40, "size"}, {41, "x scale"}, {50, "rotation"},
               {51, "oblique angle"}}},
    {"SOLID", {{10, "first corner"}, {11, "second corner"}, {12, "third corner"}, {13, "fourth corner"}}},
    {"SPLINE", {{10, "control point"}, {11, "fit point"}, {12, "start tangent"}, {13, "end tangent"}, {40, "knot"},
                {41, "weight"}, {42, "knot tolerance"}, {43, "control point tolerance"}, {44, "fit tolerance"},
                {70, "flags"}, {71, "degree"}, {72, "knots"}, {73, "control points"}, {74, "fit points"}}},
    {"TEXT", {{1, "text"}, {10, "insertion point"}, {11, "alignment point"}, {40, "height"}, {41, "width factor"},
              {50, "rotation"}, {51, "oblique angle"}, {71, "mirror flags"}, {72, "horizontal alignment"},
              {73, "vertical alignment"}}},
    {"TOLERANCE", {{1, "text"}, {3, "dimension style"}, {10, "insertion point"}, {11, "direction"}}},
    {"TRACE", {{10, "first corner"}, {11, "second corner"}, {12, "third corner"}, {13, "fourth corner"}}},
    {"VERTEX", {{10, "location"}, {40, "start width"}, {41, "end width"}, {42, "bulge"}, {50, "tangent direction"},
                {70, "flags"}, {71, "first face vertex"}, {72, "second face vertex"}, {73, "third face vertex"},
                {74, "fourth face vertex"}}},
    {"XLINE", {{10, "point"}, {11, "direction"}}},
};

// Scans from the front and returns the first match, so a code entered twice in one list would show
// only its earlier name. The lists need no sorting for this. Passing the list by value copies just
// the view, not the names.
const char* Find(std::initializer_list<Named> names, int code)
{
    for (const Named& named : names) {
        if (named.code == code) return named.name;
    }
    return nullptr;
}

}  // namespace

// Knows nothing of the entity's type, so it must hold only names that are right everywhere. Code
// 40, a radius in one type and a height in another, gives an empty string here.
std::string CommonGroupName(int code)
{
    // The table has to be asked before the ranges below, because it holds codes that lie inside
    // them: 347 comes out as "material", while 348, which the table lacks, falls through to "hard
    // pointer".
    if (const char* name = Find(kCommon, code)) return name;
    // What kind of pointer a code holds is the same everywhere; what it points at is not (the owner,
    // a reactor in a group of reactors).
    if (code >= 330 && code <= 339) return "soft pointer";
    // The four ranges do not overlap and both ends belong to each, so 339 is still a soft pointer
    // and 340 already a hard one.
    if (code >= 340 && code <= 349) return "hard pointer";
    if (code >= 350 && code <= 359) return "soft owner";
    if (code >= 360 && code <= 369) return "hard owner";
    // Empty means that no neutral name exists, and is not an error; GroupLabel then prints the
    // number alone.
    return {};
}

// An unknown type is no failure: it simply has no row, and its codes get the common names.
std::string GroupName(std::string_view type, int code)
{
    // Compares the characters of the whole name, with case, so "line" or "LINE " would not find
    // the row "LINE". The search is linear and does not rely on the rows being in alphabetical
    // order.
    const auto row = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const TypeRow& r) { return type == r.type; });
    if (row != std::end(kTypes)) {
        // A row that lacks the code falls through to the common names. In a CIRCLE, 40 is found in
        // the row as "radius", but 8 is not and becomes "layer". In a HATCH, 10 has no entry in
        // the row and becomes the neutral "point", while 72 is in neither table and stays without
        // a name.
        if (const char* name = Find(row->names, code)) return name;
    }
    return CommonGroupName(code);
}

// The number comes first in every label, so the result is never empty and codes that share a name
// stay apart: 10 and 11 without a type's row read "10 point" and "11 point".
std::string GroupLabel(std::string_view type, int code)
{
    const std::string name = GroupName(type, code);
    return name.empty() ? std::to_string(code) : std::to_string(code) + " " + name;
}

}  // namespace report
