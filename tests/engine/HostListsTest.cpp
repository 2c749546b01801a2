// The same entity as two programs or releases write it compares equal, because its data list is the
// host's and not the file's; a real change beside the difference of form is still found. Each case
// is an entity as one writer writes it, the same entity as another writes it, and an edit of the
// second that changes the drawing. The drawings are tests/fixtures/host-lists.dxf with the case's
// entity at the end of their entities.
#include "engine/EntityComparison.h"

#include "EngineFixtures.h"

#include <adslib.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// Filled by position in kCases, so the order of the fields matters: the case of an application's
// dictionary, which needs its own `alike`, must write out the handle 0x50 before it. The other
// cases stop after the change and take both defaults.
struct HostListCase {
    const char* kind;  // what the two files write differently
    std::string written;
    std::string other;
    // The text to find needs enough context where a value repeats. The light polyline's bulge is
    // changed through the run from 20 0.0 to 20 5.0, since 42 0.0 alone stands at two of its
    // vertices.
    std::vector<std::pair<std::string, std::string>> change;  // applied to `other`
    // Hexadecimal 50, the value that Head writes in group 5; the entities that spell out their own
    // head use the same one.
    uint64_t handle = 0x50;
    int alike = kCompareEqual;  // the written form against the other
};

std::ostream& operator<<(std::ostream& out, const HostListCase& c) { return out << c.kind; }

std::string HostDrawing(const std::string& entities)
{
    // Read once, at the first call, and then used for the drawings of all the cases; the entity
    // goes into a copy, so base stays as the file has it.
    static const std::string base = FixturePairs("host-lists.dxf");
    return InsertedBefore(base, "  0 SECTION\n  2 ENTITIES\n", "  0 ENDSEC\n", entities);
}

// The common head of the cases' entities: handle 50 in model space.
std::string Head(const std::string& type, const std::string& common = "  8 0\n")
{
    // `common` replaces the layer group and does not add to it, so a caller that passes its own
    // has to write group 8 again. The type's own markers and groups follow what is returned here.
    return "  0 " + type + "\n  5 50\n330 1F\n100 AcDbEntity\n" + common;
}

// These strings are built at start-up in the order they stand here, and kCases joins them while it
// is being built itself. One moved below its first use would be read before it is constructed.
const std::string kPoint1 = " 10 1.0\n 20 2.0\n 30 0.0\n";
const std::string kPoint2 = " 11 4.0\n 21 6.0\n 31 0.0\n";
// The z axis, which a DXF entity has anyway when these groups are left out; adding them to one
// side changes the form and not the drawing.
const std::string kNormal = "210 0.0\n220 0.0\n230 1.0\n";

std::string Line(const std::string& common = "  8 0\n", const std::string& own = "")
{
    return Head("LINE", common) + "100 AcDbLine\n" + kPoint1 + kPoint2 + own;
}

// A text of 300 characters, cut into chunks of `first` characters and the rest.
std::string LongMText(size_t first)
{
    // The same 300 characters result whatever `first` is, so two calls differ in the cut alone. At
    // 250 the cut falls between "word" and its digit, at 200 inside "word" itself. A `first` above
    // 300 makes substr throw.
    std::string text;
    for (int i = 0; text.size() < 300; ++i) text += "word" + std::to_string(i % 10) + " ";
    text.resize(300);
    // Group 3 carries the leading chunk and group 1 the last one. The case's edit needs group 73
    // right after group 1: it puts a ! before that line end, at the end of the text.
    return Head("MTEXT") + "100 AcDbMText\n" + kPoint1 + " 40 2.5\n 41 100.0\n 71 1\n 72 5\n  3 " +
           text.substr(0, first) + "\n  1 " + text.substr(first) + "\n 73 1\n 44 1.0\n";
}

// One boundary path (91 1) of two straight edges (93 2), from (0, 0) to (5, 0) and back. The
// case's edit moves the end of the first edge to (6, 0) through 11 5.0, which occurs once.
const std::string kHatchBoundary =
    "100 AcDbHatch\n 10 0.0\n 20 0.0\n 30 0.0\n" + kNormal +
    "  2 SOLID\n 70 1\n 71 0\n 91 1\n 92 1\n 93 2\n 72 1\n 10 0.0\n 20 0.0\n 11 5.0\n 21 0.0\n"
    " 72 1\n 10 5.0\n 20 0.0\n 11 0.0\n 21 0.0\n 97 0\n 75 1\n 76 1\n 98 1\n 10 0.0\n 20 0.0\n";
const std::string kGradientColours = "1001 GradientColor1ACI\n1070 5\n1001 GradientColor2ACI\n1070 2\n";

const std::string kLeaderStart = "100 AcDbLeader\n  3 Standard\n";
const std::string kLeaderVertices = " 10 0.0\n 20 0.0\n 30 0.0\n 10 5.0\n 20 5.0\n 30 0.0\n";

const std::string kImageStart = "100 AcDbRasterImage\n 90 0\n" + kPoint1 +
                                " 11 1.0\n 21 0.0\n 31 0.0\n 12 0.0\n 22 1.0\n 32 0.0\n 13 64.0\n 23 48.0\n"
                                "340 0\n 70 7\n280 0\n281 50\n282 50\n283 0\n";
// Two clip corners, as 91 2 announces. For the image of 64 by 48 they run from -0.5 to 64 - 0.5 =
// 63.5 and 48 - 0.5 = 47.5. Kept apart from the start so that the clip mode, group 290, can stand
// before or after them.
const std::string kImageClip = " 71 1\n 91 2\n 14 -0.5\n 24 -0.5\n 14 63.5\n 24 47.5\n";

// Two vertices of two elements each, which must agree with 72 2 and 73 2 in kMlineHead. After its
// point and two directions a vertex has, for each element, 74 2, two values 41 and 75 0.
const std::string kMlineVertices =
    " 11 0.0\n 21 0.0\n 31 0.0\n 12 1.0\n 22 0.0\n 32 0.0\n 13 0.0\n 23 1.0\n 33 0.0\n 74 2\n 41 0.5\n 41 0.0\n 75 0\n"
    " 74 2\n 41 -0.5\n 41 0.0\n 75 0\n 11 10.0\n 21 0.0\n 31 0.0\n 12 1.0\n 22 0.0\n 32 0.0\n 13 0.0\n 23 1.0\n 33 0.0\n"
    " 74 2\n 41 0.5\n 41 0.0\n 75 0\n 74 2\n 41 -0.5\n 41 0.0\n 75 0\n";
const std::string kMlineHead = "340 18\n 40 1.0\n 70 0\n 71 1\n 72 2\n 73 2\n";

const std::string kVertex = "  0 VERTEX\n  5 51\n330 50\n100 AcDbEntity\n  8 0\n100 AcDbVertex\n100 AcDb2dVertex\n";
const std::string kSequenceEnd = "  0 SEQEND\n  5 52\n330 50\n100 AcDbEntity\n  8 0\n";

// Where a value changes its form, the numbers on both sides have to agree. A rotation of
// 0.5235987755982988 is 30 degrees, so its direction is (0.8660254037844387, 0.5). The colour
// 16711680 is 0xFF0000, the low 24 bits of -1023475712, which is 0xC2FF0000. The 20 bytes of proxy
// graphics are one chunk of 40 digits or two of 20. The last two cases write both sides alike,
// since what they test is that the change is found.
const std::vector<HostListCase> kCases = {
    {"a text's groups that one writer leaves at their defaults",
     Head("TEXT") + "100 AcDbText\n" + kPoint1 + " 40 2.5\n  1 Room\n100 AcDbText\n",
     Head("TEXT") + "100 AcDbText\n" + kPoint1 + " 40 2.5\n  1 Room\n 50 0.0\n 41 1.0\n 51 0.0\n  7 Standard\n 71 0\n"
         " 72 0\n 11 0.0\n 21 0.0\n 31 0.0\n" + kNormal + "100 AcDbText\n 73 0\n",
     {{" 41 1.0", " 41 0.8"}}},
    {"a line's normal written or left out", Line(), Line("  8 0\n", kNormal), {{" 21 6.0", " 21 6.5"}}},
    {"groups the host gives only when not at their default, written at it", Line(),
     Head("LINE", "  8 0\n  6 BYLAYER\n 62 256\n370 -1\n 48 1.0\n 60 0\n") + "100 AcDbLine\n 39 0.0\n" + kPoint1 +
         kPoint2,
     {{" 62 256", " 62 1"}}},
    {"an mtext's direction, normal and style left out or written before its height",
     Head("MTEXT") + "100 AcDbMText\n" + kPoint1 + " 40 2.5\n 41 15.0\n 71 1\n 72 5\n  1 Note\n 73 1\n 44 1.0\n",
     Head("MTEXT") + "100 AcDbMText\n" + kPoint1 + kNormal + " 11 1.0\n 21 0.0\n 31 0.0\n 40 2.5\n 41 15.0\n 71 1\n"
         " 72 5\n  1 Note\n  7 Standard\n 73 1\n 44 1.0\n",
     {{" 41 15.0", " 41 16.0"}}},
    {"a light polyline's constant width against widths and bulges per vertex",
     Head("LWPOLYLINE") + "100 AcDbPolyline\n 90 3\n 70 0\n 43 0.0\n 10 0.0\n 20 0.0\n 10 5.0\n 20 0.0\n 10 5.0\n"
         " 20 5.0\n",
     Head("LWPOLYLINE") + "100 AcDbPolyline\n 90 3\n 70 0\n 10 0.0\n 20 0.0\n 40 0.0\n 41 0.0\n 42 0.0\n 10 5.0\n"
         " 20 0.0\n 40 0.0\n 41 0.0\n 42 0.0\n 10 5.0\n 20 5.0\n 40 0.0\n 41 0.0\n",
     {{" 20 0.0\n 40 0.0\n 41 0.0\n 42 0.0\n 10 5.0\n 20 5.0", " 20 0.0\n 40 0.0\n 41 0.0\n 42 0.5\n 10 5.0\n 20 5.0"}}},
    {"the lineweight written before the colour", Line("  8 0\n 62 1\n370 30\n"), Line("  8 0\n370 30\n 62 1\n"),
     {{"370 30", "370 50"}}},
    {"the extension dictionary and the reactors in the other order",
     "  0 LINE\n  5 50\n102 {ACAD_XDICTIONARY\n360 92\n102 }\n102 {ACAD_REACTORS\n330 1F\n102 }\n330 1F\n"
     "100 AcDbEntity\n  8 0\n100 AcDbLine\n" + kPoint1 + kPoint2,
     "  0 LINE\n  5 50\n102 {ACAD_REACTORS\n330 1F\n102 }\n102 {ACAD_XDICTIONARY\n360 92\n102 }\n330 1F\n"
     "100 AcDbEntity\n  8 0\n100 AcDbLine\n" + kPoint1 + kPoint2,
     {{" 11 4.0", " 11 4.5"}}},
    {"an extension dictionary of round-trip data only, which the host takes in",
     "  0 LINE\n  5 50\n102 {ACAD_XDICTIONARY\n360 90\n102 }\n330 1F\n100 AcDbEntity\n  8 0\n100 AcDbLine\n" + kPoint1 +
         kPoint2,
     Line(), {{" 11 4.0", " 11 4.5"}}},
    // An application's own data in an extension dictionary is data: one file without it differs.
    {"an extension dictionary of an application's data",
     "  0 LINE\n  5 50\n102 {ACAD_XDICTIONARY\n360 92\n102 }\n330 1F\n100 AcDbEntity\n  8 0\n100 AcDbLine\n" + kPoint1 +
         kPoint2,
     Line(), {{" 11 4.0", " 11 4.5"}}, 0x50, kCompareModified},
    {"an mtext's text cut into chunks at other places", LongMText(250), LongMText(200),
     {{"\n 73 1\n", "!\n 73 1\n"}}},
    {"an mtext's paragraph break as \\P or as a line feed",
     Head("MTEXT") + "100 AcDbMText\n" + kPoint1 + " 40 2.5\n 41 15.0\n 71 1\n 72 5\n  1 first\\Psecond\n 73 1\n 44 1.0\n",
     Head("MTEXT") + "100 AcDbMText\n" + kPoint1 + " 40 2.5\n 41 15.0\n 71 1\n 72 5\n  1 first^Jsecond\n 73 1\n 44 1.0\n",
     {{"^Jsecond", "^Jthird"}}},
    {"proxy graphics sized in 92 or 160, its bytes cut into other chunks",
     Line("  8 0\n 92 20\n310 000102030405060708090A0B0C0D0E0F10111213\n"),
     Line("  8 0\n160 20\n310 00010203040506070809\n310 0A0B0C0D0E0F10111213\n"),
     {{"310 0A0B0C0D0E0F10111213", "310 0A0B0C0D0E0F10111214"}}},
    {"table names in another case than their records",
     Head("TEXT", "  8 WALLS\n") + "100 AcDbText\n" + kPoint1 + " 40 2.5\n  1 Room\n  7 Notes\n100 AcDbText\n",
     Head("TEXT", "  8 walls\n") + "100 AcDbText\n" + kPoint1 + " 40 2.5\n  1 Room\n  7 NOTES\n100 AcDbText\n",
     {{"  8 walls", "  8 0"}}},
    {"a true colour kept as R2000 extended data", Line("  8 0\n 62 5\n420 16711680\n"),
     Line("  8 0\n 62 5\n") + "1001 ACAD\n1000 RTTcAl\n1070 49152\n1071 -1023475712\n1000 $$NoName$$\n",
     {{" 62 5", " 62 6"}}},
    {"a material kept as R2004 extended data", Line("  8 0\n347 95\n"),
     Line() + "1001 ACAD\n1000 RTMaterial\n1005 95\n", {{" 11 4.0", " 11 4.5"}}},
    {"a hatch's gradient kept in an R2000 round-trip record",
     Head("HATCH") + kHatchBoundary +
         "450 1\n451 0\n460 0.0\n461 0.0\n452 0\n462 0.0\n453 2\n463 0.0\n 63 5\n421 255\n463 1.0\n 63 2\n"
         "421 16776960\n470 LINEAR\n" + kGradientColours,
     "  0 HATCH\n  5 50\n102 {ACAD_XDICTIONARY\n360 90\n102 }\n330 1F\n100 AcDbEntity\n  8 0\n" + kHatchBoundary +
         kGradientColours,
     {{" 11 5.0", " 11 6.0"}}},
    {"an attribute's locked position kept as R2004 extended data",
     Head("ATTDEF") + "100 AcDbText\n" + kPoint1 + " 40 2.5\n  1 7\n100 AcDbAttributeDefinition\n280 0\n  3 Number?\n"
         "  2 NUM\n 70 0\n280 1\n",
     Head("ATTDEF") + "100 AcDbText\n" + kPoint1 + " 40 2.5\n  1 7\n100 AcDbAttributeDefinition\n  3 Number?\n  2 NUM\n"
         " 70 0\n1001 AcDbAttr\n1070 0\n1070 1\n",
     {{"  2 NUM", "  2 NUMBER"}}},
    {"an attribute's cloning record written at its default",
     Head("ATTDEF") + "100 AcDbText\n" + kPoint1 + " 40 2.5\n  1 7\n100 AcDbAttributeDefinition\n  3 Number?\n  2 NUM\n"
         " 70 0\n",
     Head("ATTDEF") + "100 AcDbText\n" + kPoint1 + " 40 2.5\n  1 7\n100 AcDbAttributeDefinition\n  3 Number?\n  2 NUM\n"
         " 70 0\n100 AcDbXrecord\n280 0\n",
     {{"  2 NUM", "  2 NUMBER"}}},
    {"a multiline's style named or known only by its pointer",
     Head("MLINE") + "100 AcDbMline\n  2 Standard\n" + kMlineHead + kPoint1 + kNormal + kMlineVertices,
     Head("MLINE") + "100 AcDbMline\n" + kMlineHead + kPoint1 + kNormal + kMlineVertices,
     {{" 40 1.0", " 40 2.0"}}},
    {"a multiline's start point and counts in another order",
     Head("MLINE") + "100 AcDbMline\n  2 Standard\n" + kMlineHead + kPoint1 + kNormal + kMlineVertices,
     Head("MLINE") + "100 AcDbMline\n  2 Standard\n340 18\n 40 1.0\n 70 0\n" + kPoint1 + kNormal +
         " 71 1\n 73 2\n 72 2\n" + kMlineVertices,
     {{" 73 2", " 73 3"}}},
    {"an entity without owner or markers, as R12 writes it", Line(),
     "  0 LINE\n  5 50\n  8 0\n" + kPoint1 + kPoint2, {{" 21 6.0", " 21 6.5"}}},
    {"a dimension's groups of later releases and its empty text",
     Head("DIMENSION") + "100 AcDbDimension\n280 0\n  2 *D1\n" + kPoint1 + kPoint2 +
         " 70 33\n 71 5\n 42 10.0\n 73 0\n 74 0\n 75 0\n  3 Standard\n100 AcDbAlignedDimension\n 13 0.0\n 23 0.0\n"
         " 33 0.0\n 14 10.0\n 24 0.0\n 34 0.0\n",
     Head("DIMENSION") + "100 AcDbDimension\n  2 *D1\n" + kPoint1 + kPoint2 +
         " 70 33\n  1 \n 71 5\n 42 10.0\n  3 Standard\n100 AcDbAlignedDimension\n 13 0.0\n 23 0.0\n 33 0.0\n"
         " 14 10.0\n 24 0.0\n 34 0.0\n 50 0.0\n",
     {{" 42 10.0", " 42 11.0"}}},
    // The leader's vectors are points: a changed direction (211) is found.
    {"a leader's arrow, path and vectors left at their defaults",
     Head("LEADER") + kLeaderStart + " 73 3\n 74 0\n 75 0\n 40 0.0\n 41 0.0\n 76 2\n" + kLeaderVertices,
     Head("LEADER") + kLeaderStart + " 71 1\n 73 3\n 72 0\n 74 0\n 75 0\n 40 0.0\n 41 0.0\n 76 2\n" +
         kLeaderVertices + kNormal + "211 1.0\n221 0.0\n231 0.0\n212 0.0\n222 0.0\n232 0.0\n213 0.0\n223 0.0\n233 0.0\n",
     {{"211 1.0\n221 0.0", "211 0.0\n221 1.0"}}},
    {"an image's clip mode after its clip vertices",
     Head("IMAGE") + kImageStart + "290 0\n360 0\n" + kImageClip,
     Head("IMAGE") + kImageStart + "360 0\n" + kImageClip + "290 0\n",
     {{" 14 63.5", " 14 62.5"}}},
    {"an mtext's rotation as an angle or as a direction",
     Head("MTEXT") + "100 AcDbMText\n" + kPoint1 + " 40 2.5\n 41 15.0\n 71 1\n 72 5\n  1 Note\n 50 0.5235987755982988\n"
         " 73 1\n 44 1.0\n",
     Head("MTEXT") + "100 AcDbMText\n" + kPoint1 + " 40 2.5\n 41 15.0\n 71 1\n 72 5\n  1 Note\n"
         " 11 0.8660254037844387\n 21 0.5\n 31 0.0\n 73 1\n 44 1.0\n",
     {{" 21 0.5", " 21 0.6"}}},
    {"an insert's scale, rotation, counts and normal written at their defaults",
     Head("INSERT") + "100 AcDbBlockReference\n  2 MARK\n" + kPoint1,
     Head("INSERT") + "100 AcDbBlockReference\n  2 MARK\n" + kPoint1 +
         " 41 1.0\n 42 1.0\n 43 1.0\n 50 0.0\n 70 1\n 71 1\n 44 0.0\n 45 0.0\n" + kNormal,
     {{" 50 0.0", " 50 0.5"}}},
    {"a point's angle and thickness, a solid's elevation",
     Head("POINT") + "100 AcDbPoint\n" + kPoint1, Head("POINT") + "100 AcDbPoint\n" + kPoint1 + " 39 0.0\n" + kNormal + " 50 0.0\n",
     {{" 50 0.0", " 50 0.5"}}},
    {"a solid's elevation written at 0",
     Head("SOLID") + "100 AcDbTrace\n" + kPoint1 + kPoint2 + " 12 0.0\n 22 1.0\n 32 0.0\n 13 0.0\n 23 1.0\n 33 0.0\n",
     Head("SOLID") + "100 AcDbTrace\n 38 0.0\n" + kPoint1 + kPoint2 + " 12 0.0\n 22 1.0\n 32 0.0\n 13 0.0\n 23 1.0\n"
         " 33 0.0\n",
     {{" 22 1.0", " 22 2.0"}}},
    {"a face's edge flags left out",
     Head("3DFACE") + "100 AcDbFace\n" + kPoint1 + kPoint2 + " 12 0.0\n 22 1.0\n 32 0.0\n 13 0.0\n 23 1.0\n 33 0.0\n",
     Head("3DFACE") + "100 AcDbFace\n" + kPoint1 + kPoint2 + " 12 0.0\n 22 1.0\n 32 0.0\n 13 0.0\n 23 1.0\n 33 0.0\n"
         " 70 0\n",
     {{" 70 0", " 70 1"}}},
    {"a polyline and its vertex with their defaults written",
     Head("POLYLINE") + "100 AcDb2dPolyline\n 66 1\n 10 0.0\n 20 0.0\n 30 0.0\n 70 0\n" + kVertex + kPoint1 + kSequenceEnd,
     Head("POLYLINE") + "100 AcDb2dPolyline\n 66 1\n 10 0.0\n 20 0.0\n 30 0.0\n 70 0\n 40 0.0\n 41 0.0\n" + kNormal +
         " 71 0\n 72 0\n 73 0\n 74 0\n 75 0\n" + kVertex + kPoint1 + " 40 0.0\n 41 0.0\n 42 0.0\n 70 0\n 50 0.0\n" +
         kSequenceEnd,
     {{" 42 0.0", " 42 0.25"}}},
    // What the table does not know is kept where it stands: a change in it is found.
    {"a group the table does not know", Line("  8 0\n", " 90 7\n"), Line("  8 0\n", " 90 7\n"), {{" 90 7", " 90 8"}}},
    {"a type the table does not know", Head("ACME_WIDGET") + "100 AcmeWidget\n 90 7\n" + kPoint1,
     Head("ACME_WIDGET") + "100 AcmeWidget\n 90 7\n" + kPoint1, {{" 90 7", " 90 8"}}},
};

class HostLists : public EngineTest, public testing::WithParamInterface<HostListCase> {
protected:
    // Loads the two texts as separate databases and compares the entity with this handle in each.
    // A drawing that does not load, or an entity that is not found, gives -1 without a comparison.
    int Compare(const std::string& oldEntity, const std::string& newEntity, uint64_t handle)
    {
        // Declared first so that it is destroyed last: the held entities go before the two
        // databases, and these before the directory with their files.
        ScratchDir caseDir;
        auto oldDb = LoadPairs(caseDir, "old.dxf", HostDrawing(oldEntity));
        auto newDb = LoadPairs(caseDir, "new.dxf", HostDrawing(newEntity));
        if (!oldDb || !newDb) return -1;
        HeldEntity oldHeld(*oldDb, handle);
        HeldEntity newHeld(*newDb, handle);
        if (!oldHeld.get() || !newHeld.get()) return -1;
        // The class of the old entity serves for both sides, which fits because no case changes
        // the entity's type.
        return CompareEntities(oldHeld.ref(), newHeld.ref(), ClassifyEntity(oldHeld.get()));
    }
};

// The first comparison loads the same text twice, so a failure there does not come from the
// difference of form. The next two swap the sides, since a rule applied to one side alone could
// pass one way round and fail the other.
TEST_P(HostLists, TheSameEntityWrittenOtherwiseComparesEqualAndARealChangeIsFound)
{
    const HostListCase& c = GetParam();
    EXPECT_EQ(Compare(c.written, c.written, c.handle), kCompareEqual) << "with itself";
    EXPECT_EQ(Compare(c.written, c.other, c.handle), c.alike) << "as the other writer writes it";
    EXPECT_EQ(Compare(c.other, c.written, c.handle), c.alike) << "the other way round";
    // Set against `written` and not against `other`, so the change has to be found while the
    // difference of form is there too.
    EXPECT_EQ(Compare(c.written, Edited(c.other, c.change), c.handle), kCompareModified) << "changed";
}

// GoogleTest takes letters, digits and underscores in a case's name and refuses a name that occurs
// twice. "a line's normal written or left out" becomes a_line_s_normal_written_or_left_out, so two
// kinds that differ in punctuation alone would clash.
INSTANTIATE_TEST_SUITE_P(Kinds, HostLists, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.kind;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

}  // namespace
