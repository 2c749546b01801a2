// A dimension's colours as the host regenerates it from its overrides (DIMCLRD, DIMCLRE and
// DIMCLRT in its ACAD extended data): the dimension line and its arrows in the first, the extension
// lines and the definition points in the second, the text in the third. Its block, as the file holds it, may have been made
// with other colours, or none of its own.
#pragma once

class EntityData;

struct DimensionColours {
    static constexpr int kNone = -1;  // not overridden: the part keeps its block's colour
    int line = kNone;
    int extension = kNone;
    int text = kNone;

    bool any() const { return line != kNone || extension != kNone || text != kNone; }
    // The colour index the override gives one entity of the dimension's block, or kNone. A
    // reference there places an arrowhead, or (in release 12 files) the text.
    int of(const EntityData& dimension, const EntityData& part, bool placesText = false) const;
};

DimensionColours ReadDimensionColours(const EntityData& dimension);
