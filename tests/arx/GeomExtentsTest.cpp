// Geometric extents as the host computes them, one entity of each kind on a few lines of DXF: what
// a curve sweeps (not its full circle, not its chord), where a hatch's boundary is (not its
// elevation point, not its seed points), coordinates of the object coordinate system taken to the
// world, texts placed by alignment and rotation, blocks by the reference's placement; and an error
// where no box can be given.
#include "DrawingFixtures.h"

#include <dbents.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

using namespace fixtures;

namespace {

// A block of its own record and handles, its base point at the origin.
std::string Block(const std::string& name, const std::string& record, const std::string& begin,
                  const std::string& end, const std::string& contents)
{
    // The record's handle is written as owner of both BLOCK and ENDBLK. The contents go in
    // unchanged between them, so they must be whole groups ending in a newline, and their entities
    // must name the same record as owner in group 330.
    return "  0 BLOCK\n  5 " + begin + "\n330 " + record + "\n100 AcDbEntity\n  8 0\n100 AcDbBlockBegin\n  2 " + name +
           "\n 70 0\n 10 0.0\n 20 0.0\n 30 0.0\n  3 " + name + "\n" + contents + "  0 ENDBLK\n  5 " + end + "\n330 " +
           record + "\n100 AcDbEntity\n  8 0\n100 AcDbBlockEnd\n";
}

std::string BlockRecord(const std::string& handle, const std::string& name)
{
    // Owner 1 is the handle of the BLOCK_RECORD table that DrawingWith writes.
    return "  0 BLOCK_RECORD\n  5 " + handle + "\n330 1\n100 AcDbSymbolTableRecord\n100 AcDbBlockTableRecord\n  2 " +
           name + "\n";
}

// Blocks the cases refer to: ARCS, a quarter arc of radius 10 about the base point from 0 to 90
// degrees; *D1, a dimension's lines from (0, -6) to (50, 0); TAGGED, a line from (0, 0) to (1, 1)
// and an attribute definition far away at (50, 50).
const std::string kArcs = R"(  0 ARC
  5 35
330 30
100 AcDbEntity
  8 0
100 AcDbCircle
 10 0.0
 20 0.0
 30 0.0
 40 10.0
100 AcDbArc
 50 0.0
 51 90.0
)";

// The first line runs at y = -5 from x = 0 to 50, the second at x = 0 from y = 0 down to -6.
// Neither alone gives the expected box, so both have to be counted.
const std::string kDimensionLines = R"(  0 LINE
  5 36
330 31
100 AcDbEntity
  8 0
100 AcDbLine
 10 0.0
 20 -5.0
 30 0.0
 11 50.0
 21 -5.0
 31 0.0
  0 LINE
  5 37
330 31
100 AcDbEntity
  8 0
100 AcDbLine
 10 0.0
 20 0.0
 30 0.0
 11 0.0
 21 -6.0
 31 0.0
)";

// If the attribute definition were counted, an insert of this block would reach beyond (50, 50).
// The insert case expects a box that ends at (1, 6).
const std::string kTagged = R"(  0 LINE
  5 38
330 32
100 AcDbEntity
  8 0
100 AcDbLine
 10 0.0
 20 0.0
 30 0.0
 11 1.0
 21 1.0
 31 0.0
  0 ATTDEF
  5 39
330 32
100 AcDbEntity
  8 0
100 AcDbText
 10 50.0
 20 50.0
 30 0.0
 40 1.0
  1 value
100 AcDbAttributeDefinition
  3 Prompt
  2 TAG
 70 0
)";

std::string DrawingWith(const std::string& entity)
{
    // Handles are hexadecimal and must stay unique across the whole drawing: 20 to 29 open and
    // close the blocks, 30 to 32 are records, 35 to 39 block contents, and 70 upwards belongs to
    // the case. The seed of 200 lies above them all, so a newly assigned handle cannot collide. A
    // new block needs both a record in the table and a BLOCK section entry.
    return "  0 SECTION\n  2 HEADER\n  9 $ACADVER\n  1 AC1015\n  9 $HANDSEED\n  5 200\n  0 ENDSEC\n"
           "  0 SECTION\n  2 TABLES\n  0 TABLE\n  2 BLOCK_RECORD\n  5 1\n330 0\n100 AcDbSymbolTable\n 70 5\n" +
           BlockRecord("1F", "*Model_Space") + BlockRecord("1B", "*Paper_Space") + BlockRecord("30", "ARCS") +
           BlockRecord("31", "*D1") + BlockRecord("32", "TAGGED") +
           "  0 ENDTAB\n  0 ENDSEC\n  0 SECTION\n  2 BLOCKS\n" + Block("*Model_Space", "1F", "20", "21", "") +
           Block("*Paper_Space", "1B", "22", "23", "") + Block("ARCS", "30", "24", "25", kArcs) +
           Block("*D1", "31", "26", "27", kDimensionLines) + Block("TAGGED", "32", "28", "29", kTagged) +
           "  0 ENDSEC\n  0 SECTION\n  2 ENTITIES\n" + entity + "  0 ENDSEC\n  0 SECTION\n  2 OBJECTS\n"
           "  0 DICTIONARY\n  5 C\n330 0\n100 AcDbDictionary\n  0 ENDSEC\n  0 EOF\n";
}

// The entity of a case has handle 70; what follows it (vertices, attributes) has its own handles.
std::string Entity(const std::string& type, const std::string& groups)
{
    // Owner 1F puts the entity in model space. The groups of the cases start with a newline, so an
    // empty line separates them from this head.
    return "  0 " + type + "\n  5 70\n330 1F\n100 AcDbEntity\n  8 0\n" + groups;
}

// World coordinates, lowest corner first. The cases fill it by position, so the order of the
// fields must not change.
struct Box {
    double minX, minY, minZ, maxX, maxY, maxZ;
};

// When bounded is false the box is ignored and an error is expected instead. The name also becomes
// the test's name, so two cases must still differ after CaseName has replaced their punctuation.
struct Case {
    const char* name;
    std::string entity;
    bool bounded;
    Box box;
};

// Used for the insert turned by 45 degrees: its quarter arc then runs from 45 to 135 degrees, so x
// spans 100 plus or minus 7.071 and y goes from 57.071 to 60. Turning the block's own box instead
// would give a lower y of 50.
const double kRoot2 = std::sqrt(0.5) * 10;  // 10 sin 45 degrees
// Ten degrees in radians. The arc from 350 to 10 degrees passes angle zero, so its largest x is
// the full radius 10, while its smallest is 10 cos 10 degrees, about 9.848, at both ends.
const double kTenDegrees = std::numbers::pi / 18;

// The expected boxes are worked out by hand from the groups, and several inputs contain a decoy
// that a simpler calculation would pick up. The quadratic spline has control points at heights 0,
// 10 and 0, but its middle is at 0.5 * 10 = 5, so the box ends at 5. The elliptic hatch edge ends
// where a ray at 45 degrees meets the ellipse with half axes 10 and 5: x = y and x²/100 + x²/25 =
// 1 give the square root of 20, about 4.472, whereas 45 degrees taken as the ellipse's parameter
// would give x = 7.071.
const Case kCases[] = {
    // ---- Curves: the swept part, in the world
    {"arc, a quarter", Entity("ARC", R"(
100 AcDbCircle
 10 10.0
 20 20.0
 30 0.0
 40 5.0
100 AcDbArc
 50 0.0
 51 90.0
)"),
     true, {10, 20, 0, 15, 25, 0}},
    {"arc across angle zero", Entity("ARC", R"(
100 AcDbCircle
 10 0.0
 20 0.0
 30 0.0
 40 10.0
100 AcDbArc
 50 350.0
 51 10.0
)"),
     true, {10 * std::cos(kTenDegrees), -10 * std::sin(kTenDegrees), 0, 10, 10 * std::sin(kTenDegrees), 0}},
    {"arc of a mirrored drawing (extrusion -Z)", Entity("ARC", R"(
100 AcDbCircle
 10 10.0
 20 20.0
 30 0.0
 40 5.0
210 0.0
220 0.0
230 -1.0
100 AcDbArc
 50 0.0
 51 90.0
)"),
     true, {-15, 20, 0, -10, 25, 0}},
    {"circle on a wall (extrusion +X)", Entity("CIRCLE", R"(
100 AcDbCircle
 10 10.0
 20 20.0
 30 3.0
 40 5.0
210 1.0
220 0.0
230 0.0
)"),
     true, {3, 5, 15, 3, 15, 25}},
    {"line with a thickness", Entity("LINE", R"(
100 AcDbLine
 39 5.0
 10 0.0
 20 0.0
 30 0.0
 11 10.0
 21 0.0
 31 0.0
)"),
     true, {0, 0, 0, 10, 0, 5}},
    {"ellipse standing upright", Entity("ELLIPSE", R"(
100 AcDbEllipse
 10 1.0
 20 2.0
 30 0.0
 11 0.0
 21 5.0
 31 0.0
 40 0.5
 41 0.0
 42 6.283185307179586
)"),
     true, {-1.5, -3, 0, 3.5, 7, 0}},
    {"half an ellipse", Entity("ELLIPSE", R"(
100 AcDbEllipse
 10 0.0
 20 0.0
 30 0.0
 11 10.0
 21 0.0
 31 0.0
 40 0.5
 41 0.0
 42 3.141592653589793
)"),
     true, {-10, 0, 0, 10, 5, 0}},
    {"spline under its control polygon", Entity("SPLINE", R"(
100 AcDbSpline
 70 8
 71 2
 72 6
 73 3
 40 0.0
 40 0.0
 40 0.0
 40 1.0
 40 1.0
 40 1.0
 10 0.0
 20 0.0
 30 0.0
 10 5.0
 20 10.0
 30 0.0
 10 10.0
 20 0.0
 30 0.0
)"),
     true, {0, 0, 0, 10, 5, 0}},

    // ---- Polylines: bulges as arcs, widths, the plane of the extrusion
    {"lightweight polyline bulged into a half circle", Entity("LWPOLYLINE", R"(
100 AcDbPolyline
 90 2
 70 0
 10 0.0
 20 0.0
 42 1.0
 10 10.0
 20 0.0
)"),
     true, {0, -5, 0, 10, 0, 0}},
    {"lightweight polyline of a mirrored drawing at an elevation", Entity("LWPOLYLINE", R"(
100 AcDbPolyline
 90 2
 70 0
 38 2.0
 10 1.0
 20 1.0
 10 3.0
 20 4.0
210 0.0
220 0.0
230 -1.0
)"),
     true, {-3, 1, -2, -1, 4, -2}},
    {"wide lightweight polyline", Entity("LWPOLYLINE", R"(
100 AcDbPolyline
 90 2
 70 0
 43 2.0
 10 0.0
 20 0.0
 10 10.0
 20 0.0
)"),
     true, {0, -1, 0, 10, 1, 0}},
    {"2D polyline bulged clockwise, its spline frame point left out", Entity("POLYLINE", R"(
100 AcDb2dPolyline
 66 1
 10 0.0
 20 0.0
 30 0.0
 70 4
  0 VERTEX
  5 71
330 70
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDb2dVertex
 10 0.0
 20 0.0
 30 0.0
 42 -1.0
 70 0
  0 VERTEX
  5 72
330 70
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDb2dVertex
 10 10.0
 20 0.0
 30 0.0
 70 0
  0 VERTEX
  5 73
330 70
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDb2dVertex
 10 50.0
 20 50.0
 30 0.0
 70 16
  0 SEQEND
  5 74
330 70
100 AcDbEntity
  8 0
)"),
     true, {0, 0, 0, 10, 5, 0}},
    {"polyface mesh by its vertices, not its face records", Entity("POLYLINE", R"(
100 AcDbPolyFaceMesh
 66 1
 10 0.0
 20 0.0
 30 0.0
 70 64
 71 3
 72 1
  0 VERTEX
  5 71
330 70
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDbPolyFaceMeshVertex
 10 100.0
 20 100.0
 30 0.0
 70 192
  0 VERTEX
  5 72
330 70
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDbPolyFaceMeshVertex
 10 110.0
 20 100.0
 30 0.0
 70 192
  0 VERTEX
  5 73
330 70
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDbPolyFaceMeshVertex
 10 100.0
 20 110.0
 30 0.0
 70 192
  0 VERTEX
  5 74
330 70
100 AcDbEntity
  8 0
100 AcDbFaceRecord
 10 0.0
 20 0.0
 30 0.0
 70 128
 71 1
 72 2
 73 3
  0 SEQEND
  5 75
330 70
100 AcDbEntity
  8 0
)"),
     true, {100, 100, 0, 110, 110, 0}},

    // ---- Hatches: their boundary paths only
    {"hatch far from the origin: boundary, not the elevation point or the seed point", Entity("HATCH", R"(
100 AcDbHatch
 10 0.0
 20 0.0
 30 0.0
210 0.0
220 0.0
230 1.0
  2 SOLID
 70 1
 71 0
 91 1
 92 3
 72 0
 73 1
 93 4
 10 1000.0
 20 1000.0
 10 1010.0
 20 1000.0
 10 1010.0
 20 1005.0
 10 1000.0
 20 1005.0
 97 0
 75 0
 76 1
 98 1
 10 1005.0
 20 1002.0
)"),
     true, {1000, 1000, 0, 1010, 1005, 0}},
    {"hatch of edges: a line, a half circle, two lines", Entity("HATCH", R"(
100 AcDbHatch
 10 0.0
 20 0.0
 30 0.0
  2 SOLID
 70 1
 71 0
 91 1
 92 1
 93 4
 72 1
 10 0.0
 20 0.0
 11 10.0
 21 0.0
 72 2
 10 10.0
 20 5.0
 40 5.0
 50 270.0
 51 90.0
 73 1
 72 1
 10 10.0
 20 10.0
 11 0.0
 21 10.0
 72 1
 10 0.0
 20 10.0
 11 0.0
 21 0.0
 97 0
 75 0
 76 1
 98 0
)"),
     true, {0, 0, 0, 15, 10, 0}},
    {"hatch edge of a clockwise arc, stored with mirrored angles", Entity("HATCH", R"(
100 AcDbHatch
 10 0.0
 20 0.0
 30 0.0
  2 SOLID
 70 1
 71 0
 91 1
 92 1
 93 1
 72 2
 10 0.0
 20 0.0
 40 10.0
 50 0.0
 51 90.0
 73 0
 97 0
 75 0
 76 1
 98 0
)"),
     true, {0, -10, 0, 10, 0, 0}},
    {"hatch edge of an elliptic arc whose angles are seen from the centre", Entity("HATCH", R"(
100 AcDbHatch
 10 0.0
 20 0.0
 30 0.0
  2 SOLID
 70 1
 71 0
 91 1
 92 1
 93 1
 72 3
 10 0.0
 20 0.0
 11 10.0
 21 0.0
 40 0.5
 50 0.0
 51 45.0
 73 1
 97 0
 75 0
 76 1
 98 0
)"),
     true, {std::sqrt(20.0), 0, 0, 10, std::sqrt(20.0), 0}},
    {"hatch edge of a spline", Entity("HATCH", R"(
100 AcDbHatch
 10 0.0
 20 0.0
 30 0.0
  2 SOLID
 70 1
 71 0
 91 1
 92 1
 93 1
 72 4
 94 2
 73 0
 74 0
 95 6
 96 3
 40 0.0
 40 0.0
 40 0.0
 40 1.0
 40 1.0
 40 1.0
 10 0.0
 20 0.0
 10 5.0
 20 10.0
 10 10.0
 20 0.0
 97 0
 75 0
 76 1
 98 0
)"),
     true, {0, 0, 0, 10, 5, 0}},
    {"hatch of a mirrored drawing at an elevation", Entity("HATCH", R"(
100 AcDbHatch
 10 0.0
 20 0.0
 30 5.0
210 0.0
220 0.0
230 -1.0
  2 SOLID
 70 1
 71 0
 91 1
 92 2
 72 0
 73 1
 93 2
 10 10.0
 20 20.0
 10 30.0
 20 40.0
 97 0
 75 0
 76 1
 98 0
)"),
     true, {-30, 20, -5, -10, 40, -5}},
    {"hatch without a boundary path", Entity("HATCH", R"(
100 AcDbHatch
 10 0.0
 20 0.0
 30 0.0
  2 SOLID
 70 1
 71 0
 91 0
 75 0
 76 1
 98 0
)"),
     false, {}},

    // ---- Texts: the estimated box (seven tenths of the height a character), placed as the host places it
    {"text turned a quarter", Entity("TEXT", R"(
100 AcDbText
 10 100.0
 20 50.0
 30 0.0
 40 2.0
  1 ABCD
 50 90.0
100 AcDbText
)"),
     true, {98, 50, 0, 100, 55.6, 0}},
    // The host places an aligned text by its alignment point, whatever its first point says.
    {"text centred on its alignment point", Entity("TEXT", R"(
100 AcDbText
 10 0.0
 20 0.0
 30 0.0
 40 1.0
  1 AB
 72 1
 11 10.0
 21 10.0
 31 0.0
100 AcDbText
)"),
     true, {9.3, 10, 0, 10.7, 11, 0}},
    {"text in the middle", Entity("TEXT", R"(
100 AcDbText
 10 7.0
 20 7.0
 30 0.0
 40 2.0
  1 AB
 72 4
 11 0.0
 21 0.0
 31 0.0
100 AcDbText
)"),
     true, {-1.4, -1, 0, 1.4, 1, 0}},
    {"text at its top right", Entity("TEXT", R"(
100 AcDbText
 10 0.0
 20 0.0
 30 0.0
 40 1.0
  1 A
 72 2
 11 5.0
 21 5.0
 31 0.0
100 AcDbText
 73 3
)"),
     true, {4.3, 4, 0, 5, 5, 0}},
    {"text aligned between two points: the height follows", Entity("TEXT", R"(
100 AcDbText
 10 0.0
 20 0.0
 30 0.0
 40 1.0
  1 ABCD
 72 3
 11 0.0
 21 14.0
 31 0.0
100 AcDbText
)"),
     true, {-5, 0, 0, 0, 14, 0}},
    {"text of a mirrored drawing", Entity("TEXT", R"(
100 AcDbText
 10 10.0
 20 0.0
 30 0.0
 40 1.0
  1 AB
210 0.0
220 0.0
230 -1.0
100 AcDbText
)"),
     true, {-11.4, 0, 0, -10, 1, 0}},
    {"text written backwards", Entity("TEXT", R"(
100 AcDbText
 10 10.0
 20 0.0
 30 0.0
 40 1.0
  1 AB
 71 2
100 AcDbText
)"),
     true, {8.6, 0, 0, 10, 1, 0}},
    {"text with control codes: a degree sign, an underscore switch", Entity("TEXT", R"(
100 AcDbText
 10 0.0
 20 0.0
 30 0.0
 40 1.0
  1 %%u10%%d
100 AcDbText
)"),
     true, {0, 0, 0, 2.1, 1, 0}},
    {"empty text", Entity("TEXT", R"(
100 AcDbText
 10 0.0
 20 0.0
 30 0.0
 40 1.0
  1 
100 AcDbText
)"),
     false, {}},
    {"multiline text attached at its middle, measured by the host", Entity("MTEXT", R"(
100 AcDbMText
 10 100.0
 20 100.0
 30 0.0
 40 2.0
 41 30.0
 71 5
 72 1
  1 Two\Plines
 42 20.0
 43 6.0
)"),
     true, {90, 97, 0, 110, 103, 0}},
    {"multiline text running up the page", Entity("MTEXT", R"(
100 AcDbMText
 10 0.0
 20 0.0
 30 0.0
 40 1.0
 41 0.0
 71 1
 72 1
  1 Up
 11 0.0
 21 1.0
 31 0.0
 42 10.0
 43 4.0
)"),
     true, {0, 0, 0, 4, 10, 0}},
    {"multiline text turned by its angle", Entity("MTEXT", R"(
100 AcDbMText
 10 0.0
 20 0.0
 30 0.0
 40 1.0
 41 0.0
 71 1
 72 1
  1 Up
 50 1.5707963267948966
 42 10.0
 43 4.0
)"),
     true, {0, 0, 0, 4, 10, 0}},
    {"multiline text estimated: two paragraphs, formatting codes left out", Entity("MTEXT", R"(
100 AcDbMText
 10 0.0
 20 0.0
 30 0.0
 40 1.0
 41 0.0
 71 7
 72 1
  1 {\fArial|b1;AB}\P\H1.0x;ABCD
)"),
     true, {0, 0, 0, 2.8, 1 + 5.0 / 3.0, 0}},

    // ---- Blocks: the block's entities placed by the reference
    {"insert turned 45 degrees: the arc itself, not the box of the block", Entity("INSERT", R"(
100 AcDbBlockReference
  2 ARCS
 10 100.0
 20 50.0
 30 0.0
 50 45.0
)"),
     true, {100 - kRoot2, 50 + kRoot2, 0, 100 + kRoot2, 60, 0}},
    {"insert of a mirrored drawing, scaled", Entity("INSERT", R"(
100 AcDbBlockReference
  2 ARCS
 10 100.0
 20 50.0
 30 0.0
 41 2.0
 42 2.0
 43 2.0
210 0.0
220 0.0
230 -1.0
)"),
     true, {-120, 50, 0, -100, 70, 0}},
    {"insert in rows and columns", Entity("INSERT", R"(
100 AcDbMInsertBlock
  2 ARCS
 10 0.0
 20 0.0
 30 0.0
 70 3
 71 2
 44 30.0
 45 20.0
)"),
     true, {0, 0, 0, 70, 30, 0}},
    {"insert with a visible and an invisible attribute; the block's attribute definition left out", Entity("INSERT", R"(
100 AcDbBlockReference
 66 1
  2 TAGGED
 10 0.0
 20 0.0
 30 0.0
  0 ATTRIB
  5 71
330 70
100 AcDbEntity
  8 0
100 AcDbText
 10 0.0
 20 5.0
 30 0.0
 40 1.0
  1 X
100 AcDbAttribute
  2 TAG
 70 0
  0 ATTRIB
  5 72
330 70
100 AcDbEntity
  8 0
100 AcDbText
 10 100.0
 20 100.0
 30 0.0
 40 1.0
  1 Y
100 AcDbAttribute
  2 HIDDEN
 70 1
  0 SEQEND
  5 73
330 70
100 AcDbEntity
  8 0
)"),
     true, {0, 0, 0, 1, 6, 0}},
    {"insert of a block that does not exist", Entity("INSERT", R"(
100 AcDbBlockReference
  2 NOWHERE
 10 0.0
 20 0.0
 30 0.0
)"),
     false, {}},
    {"dimension: what its block draws", Entity("DIMENSION", R"(
100 AcDbDimension
  2 *D1
 10 50.0
 20 -5.0
 30 0.0
 11 25.0
 21 -5.0
 31 0.0
 70 33
100 AcDbAlignedDimension
 13 0.0
 23 0.0
 33 0.0
 14 50.0
 24 0.0
 34 0.0
)"),
     true, {0, -6, 0, 50, 0, 0}},
    {"dimension without its block", Entity("DIMENSION", R"(
100 AcDbDimension
 10 50.0
 20 -5.0
 30 0.0
 70 33
100 AcDbAlignedDimension
 13 0.0
 23 0.0
 33 0.0
 14 50.0
 24 0.0
 34 0.0
)"),
     false, {}},

    // ---- Areas, images and the rest
    {"solid of a mirrored drawing", Entity("SOLID", R"(
100 AcDbTrace
 10 0.0
 20 0.0
 30 0.0
 11 10.0
 21 0.0
 31 0.0
 12 0.0
 22 5.0
 32 0.0
 13 10.0
 23 5.0
 33 0.0
210 0.0
220 0.0
230 -1.0
)"),
     true, {-10, 0, 0, 0, 5, 0}},
    {"image", Entity("IMAGE", R"(
100 AcDbRasterImage
 90 0
 10 10.0
 20 10.0
 30 0.0
 11 0.5
 21 0.0
 31 0.0
 12 0.0
 22 0.5
 32 0.0
 13 200.0
 23 100.0
 70 7
280 0
)"),
     true, {10, 10, 0, 110, 60, 0}},
    {"image clipped to its top left quarter", Entity("IMAGE", R"(
100 AcDbRasterImage
 90 0
 10 10.0
 20 10.0
 30 0.0
 11 0.5
 21 0.0
 31 0.0
 12 0.0
 22 0.5
 32 0.0
 13 200.0
 23 100.0
 70 7
280 1
 71 1
 91 2
 14 -0.5
 24 -0.5
 14 99.5
 24 49.5
)"),
     true, {10, 35, 0, 60, 60, 0}},
    {"multiline at its elements' offsets", Entity("MLINE", R"(
100 AcDbMline
  2 STANDARD
 40 1.0
 70 0
 71 1
 72 2
 73 2
 10 0.0
 20 0.0
 30 0.0
210 0.0
220 0.0
230 1.0
 11 0.0
 21 0.0
 31 0.0
 12 1.0
 22 0.0
 32 0.0
 13 0.0
 23 1.0
 33 0.0
 74 2
 41 0.5
 41 0.0
 75 0
 74 2
 41 -0.5
 41 0.0
 75 0
 11 10.0
 21 0.0
 31 0.0
 12 1.0
 22 0.0
 32 0.0
 13 0.0
 23 1.0
 33 0.0
 74 2
 41 0.5
 41 0.0
 75 0
 74 2
 41 -0.5
 41 0.0
 75 0
)"),
     true, {0, -0.5, 0, 10, 0.5, 0}},
    {"point", Entity("POINT", R"(
100 AcDbPoint
 10 5.0
 20 6.0
 30 7.0
)"),
     true, {5, 6, 7, 5, 6, 7}},
    {"ray: endless", Entity("RAY", R"(
100 AcDbRay
 10 0.0
 20 0.0
 30 0.0
 11 1.0
 21 0.0
 31 0.0
)"),
     false, {}},
    {"construction line: endless", Entity("XLINE", R"(
100 AcDbXline
 10 0.0
 20 0.0
 30 0.0
 11 1.0
 21 0.0
 31 0.0
)"),
     false, {}},
    {"shape: its form lies in a font file", Entity("SHAPE", R"(
100 AcDbShape
 10 1.0
 20 1.0
 30 0.0
 40 2.0
  2 BOX
)"),
     false, {}},
    {"solid model: its form lies in its modeller data", Entity("3DSOLID", R"(
100 AcDbModelerGeometry
 70 1
  1 opaque
)"),
     false, {}},
};

// Holds no state: each case loads a drawing of its own, so no case depends on another or on their
// order.
class GeomExtents : public ::testing::TestWithParam<Case> {};

// Wraps the case's entity in a complete small drawing, loads it, finds the entity by its fixed
// handle and compares its extents with the box. Loading from DXF text means that a wrong result
// can come from the reader as well as from the geometry.
TEST_P(GeomExtents, AreWhatTheHostComputes)
{
    const Case& c = GetParam();
    ScratchDir dir;
    auto db = LoadPairs(dir, "case.dxf", DrawingWith(c.entity));
    ASSERT_TRUE(db);
    AcDbObjectId id;
    // The DXF text says 70 and handles are hexadecimal, hence 0x70. Vertices and attributes have
    // later handles, so this always finds the main entity.
    ASSERT_EQ(db->getAcDbObjectId(id, false, AcDbHandle(0x70)), Acad::eOk);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
    AcDbExtents extents;
    const Acad::ErrorStatus status = entity->getGeomExtents(extents);
    // Closed before any check of the status, because both the early return and a failed ASSERT
    // leave the function.
    entity->close();
    if (!c.bounded) {
        // An entity without a finite or known shape must report this error rather than an empty or
        // zero box. Examples are a ray, a text with no characters, an insert of a block that is
        // not there and a hatch with no path.
        EXPECT_EQ(status, Acad::eInvalidExtents);
        return;
    }
    // Fatal, because the corners mean nothing after a failed call.
    ASSERT_EQ(status, Acad::eOk);
    // Some expected values come from roots and cosines, and some angles are stored in the DXF as
    // rounded decimals, so exact equality cannot be asked for.
    const double tolerance = 1e-6;
    // An extrusion of -Z reverses the X axis of the object coordinate system. The mirrored arc has
    // its centre at x = 10 and radius 5, so it spans 10 to 15 in its own system and -15 to -10 in
    // the world; the minimum comes from the larger local value.
    EXPECT_NEAR(extents.minPoint().x, c.box.minX, tolerance);
    // The sign of a bulge decides the side. A bulge of 1 from (0, 0) to (10, 0) is a half circle
    // of radius 5 run counterclockwise, which dips to y = -5; the 2D polyline with a bulge of -1
    // rises to 5 instead.
    EXPECT_NEAR(extents.minPoint().y, c.box.minY, tolerance);
    // With an extrusion of +X the local axes become world Y and Z. The circle's centre (10, 20, 3)
    // is therefore at world (3, 10, 20), and radius 5 gives z from 15 to 25 with x fixed at 3. An
    // elevation of 2 in a mirrored drawing becomes z = -2 by the same conversion.
    EXPECT_NEAR(extents.minPoint().z, c.box.minZ, tolerance);
    // Estimated text is 0.7 of its height wide per character. AB at height 1 is 1.4 wide and,
    // centred on x = 10, ends at 10.7. The control code text shows as three characters, so 2.1. In
    // the array insert, three columns 30 apart put the last arc at 60, which ends at 70.
    EXPECT_NEAR(extents.maxPoint().x, c.box.maxX, tolerance);
    // A further line of estimated multiline text adds 5/3 of the height, so two lines at height 1
    // take 1 + 5/3, growing upwards from a bottom left attachment. For the text aligned over a
    // length of 14, four characters give 14 / (4 * 0.7) = 5 as height. The clipped image counts
    // pixel rows from the top: 50 rows of 0.5 leave y from 35 to 60.
    EXPECT_NEAR(extents.maxPoint().y, c.box.maxY, tolerance);
    // Only a few cases have depth. The line with thickness 5 is extruded along Z, so it ends at 5
    // although both its end points are at 0.
    EXPECT_NEAR(extents.maxPoint().z, c.box.maxZ, tolerance);
}

// Turns the readable case name into one the test framework accepts, which allows only letters,
// digits and underscores. A run of other characters becomes one underscore, and none is left at
// either end: "arc, a quarter" gives arc_a_quarter.
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have.
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    // A closing bracket leaves no trace: "circle on a wall (extrusion +X)" ends in extrusion_X.
    return name;
}

// Has to come after kCases, because the values are read during static initialisation, which
// follows the order of definition within a file.
INSTANTIATE_TEST_SUITE_P(OneOfEachKind, GeomExtents, ::testing::ValuesIn(kCases), CaseName);

// The host's own measures of a multiline text (42, 43) describe its old contents once they change.
TEST(GeomExtentsOfAnEditedText, AreMeasuredFromTheNewContents)
{
    ScratchDir dir;
    // The stored width of 43.4 equals the estimate for the old text, 31 characters * 0.7 * 2. The
    // stored height of 2 would also suit the new text, so only the width can reveal measures that
    // were kept.
    auto db = LoadPairs(dir, "mtext.dxf", DrawingWith(Entity("MTEXT", R"(
100 AcDbMText
 10 0.0
 20 0.0
 30 0.0
 40 2.0
 41 0.0
 71 1
 72 1
  1 A long line of the old contents
 42 43.4
 43 2.0
)")));
    ASSERT_TRUE(db);
    AcDbObjectId id;
    ASSERT_EQ(db->getAcDbObjectId(id, false, AcDbHandle(0x70)), Acad::eOk);
    AcDbEntity* entity = nullptr;
    // Write access is needed to change the contents.
    ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(AcDbMText::cast(entity)->setContents(ACRX_T("AB")), Acad::eOk);
    // Closed first, since an object open for write cannot be opened again for read.
    entity->close();
    ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
    AcDbExtents extents;
    EXPECT_EQ(entity->getGeomExtents(extents), Acad::eOk);
    entity->close();
    // Two characters * 0.7 * height 2 = 2.8. Measures kept from the old contents would give 43.4.
    EXPECT_NEAR(extents.maxPoint().x, 2 * 0.7 * 2, 1e-9);
    // Attachment 1 is the top left corner, so the text hangs below its insertion point and one
    // line of height 2 reaches down to -2.
    EXPECT_NEAR(extents.minPoint().y, -2, 1e-9);
}

}  // namespace
