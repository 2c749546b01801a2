// Small drawings for the window tests: R12-style DXF put together from its layers, blocks and
// entities, each given as "code value" pairs.
#pragma once

#include "DrawingFixtures.h"

#include <string>

namespace snippets {

// One layer: name, colour (negative when off), flags (1: frozen).
inline std::string Layer(const std::string& name, int colour, int flags = 0)
{
    return "  0 LAYER\n  2 " + name + "\n 70 " + std::to_string(flags) + "\n 62 " + std::to_string(colour) + "\n  6 CONTINUOUS\n";
}

// The block's entities go in unchanged right before ENDBLK, so the text must be whole pairs ending
// in a newline, such as one or more results of Line joined together.
inline std::string Block(const std::string& name, double baseX, double baseY, const std::string& entities)
{
    return "  0 BLOCK\n  8 0\n  2 " + name + "\n 70 0\n 10 " + std::to_string(baseX) + "\n 20 " + std::to_string(baseY) +
           "\n 30 0.0\n" + entities + "  0 ENDBLK\n  8 0\n";
}

// The pairs in more land between the layer and the first coordinate, each ending in its own
// newline; " 62 1\n", for example, gives the line a colour of its own.
inline std::string Line(double x1, double y1, double x2, double y2, const std::string& layer = "0", const std::string& more = "")
{
    // std::to_string writes six decimals, so 2.5 becomes 2.500000 and a coordinate below half a
    // millionth becomes zero.
    return "  0 LINE\n  8 " + layer + "\n" + more + " 10 " + std::to_string(x1) + "\n 20 " + std::to_string(y1) + "\n 30 0.0\n 11 " +
           std::to_string(x2) + "\n 21 " + std::to_string(y2) + "\n 31 0.0\n";
}

// Layer 0 with colour 7 is written first, so callers pass only their further layers; an empty
// string adds nothing to its section.
inline std::string Drawing(const std::string& layers, const std::string& blocks, const std::string& entities)
{
    return fixtures::DxfFromPairs("  0 SECTION\n  2 HEADER\n  9 $ACADVER\n  1 AC1009\n  0 ENDSEC\n"
                                  "  0 SECTION\n  2 TABLES\n  0 TABLE\n  2 LAYER\n 70 1\n" +
                                  Layer("0", 7) + layers +
                                  "  0 ENDTAB\n  0 ENDSEC\n"
                                  "  0 SECTION\n  2 BLOCKS\n" +
                                  blocks +
                                  "  0 ENDSEC\n"
                                  "  0 SECTION\n  2 ENTITIES\n" +
                                  entities + "  0 ENDSEC\n  0 EOF\n");
}

}  // namespace snippets
