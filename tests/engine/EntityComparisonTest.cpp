// The comparison of one entity with its counterpart: each case is an old entity, the textual edit
// that makes the new one, the options that are on, and the outcome.
#include "engine/EntityComparison.h"

#include "EngineFixtures.h"

#include <adslib.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

struct Option {
    const TCHAR* key;
    int value;
};

struct Case {
    const char* name;
    std::string oldEntities;
    std::vector<std::pair<std::string, std::string>> edits;  // old text -> new text
    std::vector<Option> options;
    int expected;
    uint64_t handle;  // the entity compared
};

// Loads the case's two drawings (a folder and a settings file of its own), compares the entity of
// the handle in both, and checks that both come back open for write.
void RunCase(const Case& c)
{
    SCOPED_TRACE(c.name);
    ScratchDir caseDir;
    SetSettingsFilePath(T(caseDir.File("settings.ini")).c_str());
    for (const Option& option : c.options) WriteSettingInt(option.key, option.value);
    auto oldDb = LoadPairs(caseDir, "old.dxf", Drawing(c.oldEntities));
    auto newDb = LoadPairs(caseDir, "new.dxf", Drawing(Edited(c.oldEntities, c.edits)));
    ASSERT_TRUE(oldDb && newDb);
    HeldEntity oldEntity(*oldDb, c.handle);
    HeldEntity newEntity(*newDb, c.handle);
    ASSERT_TRUE(oldEntity.get() && newEntity.get());
    EXPECT_EQ(CompareEntities(oldEntity.ref(), newEntity.ref(), ClassifyEntity(oldEntity.get())), c.expected);
    ASSERT_NE(oldEntity.get(), nullptr);
    ASSERT_NE(newEntity.get(), nullptr);
    EXPECT_TRUE(oldEntity.get()->isWriteEnabled());
    EXPECT_TRUE(newEntity.get()->isWriteEnabled());
}

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) RunCase(c);
}

class EntityComparison : public EngineTest {
protected:
    void LoadPair(const std::string& oldEntities, const std::vector<std::pair<std::string, std::string>>& edits)
    {
        oldDb = Load("old.dxf", Drawing(oldEntities));
        newDb = Load("new.dxf", Drawing(Edited(oldEntities, edits)));
        ASSERT_TRUE(oldDb && newDb);
    }
    std::unique_ptr<AcDbDatabase> oldDb, newDb;
};

const std::vector<Option> kNone;
const std::vector<Option> kLayerOn = {{SETTING_LAYER, 1}};
const std::vector<Option> kColourOn = {{SETTING_COLOR, 1}};
const std::vector<Option> kLinetypeOn = {{SETTING_LINETYPE, 1}};
const std::vector<Option> kTextHeightOn = {{SETTING_TEXTHEIGHT, 1}};
const std::vector<Option> kZAxisOn = {{SETTING_ZAXIS, 1}};
const std::vector<Option> kAllOn = {{SETTING_LAYER, 1}, {SETTING_COLOR, 1}, {SETTING_LINETYPE, 1},
                                    {SETTING_TEXTHEIGHT, 1}, {SETTING_ZAXIS, 1}};

const std::string kDashedCircle = Edited(kCircle41, {{"  8 0\n", "  8 0\n  6 DASHED\n"}});
const std::string kExtrudedLine = kLine40 + "210 0.0\n220 0.0\n230 1.0\n";
const std::string kThickLine = Edited(kLine40, {{"100 AcDbLine\n", "100 AcDbLine\n 39 0.0\n"}});
const std::string kCircleWithData = kCircle41 + "1001 APP1\n1000 hello\n1040 0.0\n1070 7\n1004 0A0B0C\n";
const std::string kTrueColourCircle = Edited(kCircle41, {{" 62 1\n", " 62 1\n420 16711680\n"}});

const std::string kMText40 = R"(
  0 MTEXT
  5 40
330 1F
100 AcDbEntity
  8 0
100 AcDbMText
 10 5.0
 20 60.0
 30 0.0
 40 2.5
 41 50.0
 71 1
 72 5
  1 Room
 42 20.0
 43 5.0
)";

TEST_F(EntityComparison, EqualModifiedAndTheToleranceOfRealsAndCoordinates)
{
    RunCases({
        {"the same line", kLine40, {}, kNone, kCompareEqual, 0x40},
        {"end point moved", kLine40, {{" 11 100.0", " 11 100.5"}}, kNone, kCompareModified, 0x40},
        {"layer changed", kLine40, {{"  8 0\n", "  8 NOTES\n"}}, kNone, kCompareModified, 0x40},
        // A difference of exactly the tolerance is equal; twice the tolerance is not.
        {"x by 1e-8", kLine40, {{" 10 0.0", " 10 0.00000001"}}, kNone, kCompareEqual, 0x40},
        {"x by 2e-8", kLine40, {{" 10 0.0", " 10 0.00000002"}}, kNone, kCompareModified, 0x40},
        {"y by -1e-8", kLine40, {{" 20 0.0", " 20 -0.00000001"}}, kNone, kCompareEqual, 0x40},
        {"y by -2e-8", kLine40, {{" 20 0.0", " 20 -0.00000002"}}, kNone, kCompareModified, 0x40},
        {"z by 1e-8", kLine40, {{" 31 0.0", " 31 1e-8"}}, kNone, kCompareEqual, 0x40},
        {"z by 2e-8", kLine40, {{" 31 0.0", " 31 2e-8"}}, kNone, kCompareModified, 0x40},
        {"a real group by 1e-8", kThickLine, {{" 39 0.0", " 39 0.00000001"}}, kNone, kCompareEqual, 0x40},
        {"a real group by 2e-8", kThickLine, {{" 39 0.0", " 39 0.00000002"}}, kNone, kCompareModified, 0x40},
        {"an extended-data real by 1e-8", kCircleWithData, {{"1040 0.0", "1040 0.00000001"}}, kNone,
         kCompareEqual, 0x41},
        {"an extended-data real by 2e-8", kCircleWithData, {{"1040 0.0", "1040 0.00000002"}}, kNone,
         kCompareModified, 0x41},
        // Texts compare case-sensitively over their whole length.
        {"text case", kText42, {{"  1 Plan", "  1 PLAN"}}, kNone, kCompareModified, 0x42},
        {"text longer", kText42, {{"  1 Plan", "  1 Plan "}}, kNone, kCompareModified, 0x42},
    });
}

// A value that is no number at all differs from every number however close, and equals itself:
// a coordinate damaged into "nan" is a change, an unchanged "nan" is none.
TEST_F(EntityComparison, NotANumberDiffersFromEveryNumberAndEqualsItself)
{
    const std::string nanLine = Edited(kLine40, {{" 10 0.0", " 10 nan"}});
    RunCases({
        {"x became nan", kLine40, {{" 10 0.0", " 10 nan"}}, kNone, kCompareModified, 0x40},
        {"nan became x", nanLine, {{" 10 nan", " 10 0.0"}}, kNone, kCompareModified, 0x40},
        {"nan stayed nan", nanLine, {}, kNone, kCompareEqual, 0x40},
        {"nan written with a sign", nanLine, {{" 10 nan", " 10 -nan"}}, kNone, kCompareEqual, 0x40},
        {"nan became infinity", nanLine, {{" 10 nan", " 10 inf"}}, kNone, kCompareModified, 0x40},
        {"y became nan", kLine40, {{" 21 0.0", " 21 nan"}}, kNone, kCompareModified, 0x40},
        {"z became nan", kLine40, {{" 31 0.0", " 31 nan"}}, kNone, kCompareModified, 0x40},
        {"z became nan with the z axis ignored", kLine40, {{" 31 0.0", " 31 nan"}}, kZAxisOn, kCompareEqual, 0x40},
        {"a real group became nan", kThickLine, {{" 39 0.0", " 39 nan"}}, kNone, kCompareModified, 0x40},
        {"an extended-data real became nan", kCircleWithData, {{"1040 0.0", "1040 nan"}}, kNone, kCompareModified,
         0x41},
    });
}

TEST_F(EntityComparison, EachIgnoreOptionHidesOnlyItsGroupWhereBothListsHoldIt)
{
    RunCases({
        // LAYER: group 8.
        {"layer, off", kCircle41, {{"  8 0\n", "  8 WALLS\n"}}, kNone, kCompareModified, 0x41},
        {"layer, on", kCircle41, {{"  8 0\n", "  8 WALLS\n"}}, kLayerOn, kCompareEqual, 0x41},

        {"layer on, radius changed too", kCircle41, {{"  8 0\n", "  8 WALLS\n"}, {" 40 10.0", " 40 11.0"}},
         kLayerOn, kCompareModified, 0x41},
        // COLOR: group 62 on both sides, never an explicit colour against by layer.
        {"colour, off", kCircle41, {{" 62 1\n", " 62 5\n"}}, kNone, kCompareModified, 0x41},
        {"colour, on", kCircle41, {{" 62 1\n", " 62 5\n"}}, kColourOn, kCompareEqual, 0x41},
        {"colour on, explicit against by layer", kCircle41, {{" 62 1\n", ""}}, kColourOn, kCompareModified, 0x41},
        {"colour on, by layer against explicit", kLine40, {{"  8 0\n", "  8 0\n 62 1\n"}}, kColourOn,
         kCompareModified, 0x40},
        // LINETYPE: group 6, and a group 6 that only one list holds.
        {"linetype only new, off", kCircle41, {{"  8 0\n", "  8 0\n  6 DASHED\n"}}, kNone, kCompareModified, 0x41},
        {"linetype only new, on", kCircle41, {{"  8 0\n", "  8 0\n  6 DASHED\n"}}, kLinetypeOn, kCompareEqual,
         0x41},
        {"linetype only old, off", kDashedCircle, {{"  6 DASHED\n", ""}}, kNone, kCompareModified, 0x41},
        {"linetype only old, on", kDashedCircle, {{"  6 DASHED\n", ""}}, kLinetypeOn, kCompareEqual, 0x41},
        {"linetype both, off", kDashedCircle, {{"  6 DASHED", "  6 CENTER"}}, kNone, kCompareModified, 0x41},
        {"linetype both, on", kDashedCircle, {{"  6 DASHED", "  6 CENTER"}}, kLinetypeOn, kCompareEqual, 0x41},
        {"linetype on, colour changed too", kDashedCircle, {{"  6 DASHED\n", ""}, {" 62 1\n", " 62 3\n"}},
         kLinetypeOn, kCompareModified, 0x41},
        // TEXTHEIGHT: 40 of TEXT; 40, 42 and 43 of MTEXT; nothing of any other type.
        {"text height, off", kText42, {{" 40 3.5", " 40 2.0"}}, kNone, kCompareModified, 0x42},
        {"text height, on", kText42, {{" 40 3.5", " 40 2.0"}}, kTextHeightOn, kCompareEqual, 0x42},
        {"text height on, contents changed", kText42, {{"  1 Plan", "  1 Plans"}}, kTextHeightOn,
         kCompareModified, 0x42},
        {"mtext 40, off", kMText40, {{" 40 2.5", " 40 3.0"}}, kNone, kCompareModified, 0x40},
        {"mtext 40, on", kMText40, {{" 40 2.5", " 40 3.0"}}, kTextHeightOn, kCompareEqual, 0x40},
        {"mtext 42, off", kMText40, {{" 42 20.0", " 42 24.0"}}, kNone, kCompareModified, 0x40},
        {"mtext 42, on", kMText40, {{" 42 20.0", " 42 24.0"}}, kTextHeightOn, kCompareEqual, 0x40},
        {"mtext 43, on", kMText40, {{" 43 5.0", " 43 6.0"}}, kTextHeightOn, kCompareEqual, 0x40},
        {"mtext 40, 42 and 43, on", kMText40,
         {{" 40 2.5", " 40 3.0"}, {" 42 20.0", " 42 24.0"}, {" 43 5.0", " 43 6.0"}},
         kTextHeightOn, kCompareEqual, 0x40},
        {"mtext 41 (width), on", kMText40, {{" 41 50.0", " 41 60.0"}}, kTextHeightOn, kCompareModified, 0x40},
        {"circle radius (40), on", kCircle41, {{" 40 10.0", " 40 11.0"}}, kTextHeightOn, kCompareModified, 0x41},
        {"attribute height, on", kDoor43, {{" 40 2.5", " 40 3.0"}}, kTextHeightOn, kCompareModified, 0x43},
        // ZAXIS: the z of every point, the extrusion direction's included.
        {"point z, off", kLine40, {{" 31 0.0", " 31 0.5"}}, kNone, kCompareModified, 0x40},
        {"point z, on", kLine40, {{" 31 0.0", " 31 0.5"}}, kZAxisOn, kCompareEqual, 0x40},
        {"point x, on", kLine40, {{" 11 100.0", " 11 100.5"}}, kZAxisOn, kCompareModified, 0x40},
        {"circle centre z, on", kCircle41, {{" 30 0.0", " 30 7.0"}}, kZAxisOn, kCompareEqual, 0x41},
        {"extrusion z, off", kExtrudedLine, {{"230 1.0", "230 -1.0"}}, kNone, kCompareModified, 0x40},
        {"extrusion z, on", kExtrudedLine, {{"230 1.0", "230 -1.0"}}, kZAxisOn, kCompareEqual, 0x40},
        {"extrusion x, on", kExtrudedLine, {{"210 0.0", "210 0.6"}}, kZAxisOn, kCompareModified, 0x40},
        // Any value but 0 is on.
        {"layer -1", kCircle41, {{"  8 0\n", "  8 WALLS\n"}}, {{SETTING_LAYER, -1}}, kCompareEqual, 0x41},
        {"colour 2", kCircle41, {{" 62 1\n", " 62 5\n"}}, {{SETTING_COLOR, 2}}, kCompareEqual, 0x41},
        {"linetype 7", kDashedCircle, {{"  6 DASHED\n", ""}}, {{SETTING_LINETYPE, 7}}, kCompareEqual, 0x41},
        {"text height 2", kText42, {{" 40 3.5", " 40 2.0"}}, {{SETTING_TEXTHEIGHT, 2}}, kCompareEqual, 0x42},
        {"z axis -5", kLine40, {{" 31 0.0", " 31 0.5"}}, {{SETTING_ZAXIS, -5}}, kCompareEqual, 0x40},
        // Every option on hides nothing else: a moved end point still shows.
        {"all on, layer, colour, linetype and z", kDashedCircle,
         {{"  8 0\n  6 DASHED\n 62 1\n", "  8 WALLS\n 62 3\n"}, {" 30 0.0", " 30 2.0"}}, kAllOn, kCompareEqual, 0x41},
        {"all on, centre x", kDashedCircle, {{" 10 50.0", " 10 51.0"}}, kAllOn, kCompareModified, 0x41},
    });
}

TEST_F(EntityComparison, GroupsOutsideTheValueKindsAndListEndsAreNotCompared)
{
    RunCases({
        {"true colour (420)", kTrueColourCircle, {{"420 16711680", "420 255"}}, kNone, kCompareEqual, 0x41},
        {"raw bytes of extended data (1004)", kCircleWithData, {{"1004 0A0B0C", "1004 FFFF"}}, kNone, kCompareEqual,
         0x41},
        // The walk ends with the shorter list, whichever it is.
        {"extended data only on the new side", kCircle41, {{" 40 10.0\n", " 40 10.0\n1001 APP1\n1000 hello\n"}},
         kNone, kCompareEqual, 0x41},
        {"extended data only on the old side", kCircleWithData,
         {{"1001 APP1\n1000 hello\n1040 0.0\n1070 7\n1004 0A0B0C\n", ""}},
         kNone, kCompareEqual, 0x41},
        {"old list shorter", kLine40, {{" 31 0.0\n", " 31 0.0\n210 0.0\n220 0.0\n230 1.0\n"}}, kNone, kCompareEqual,
         0x40},
        {"new list shorter", kExtrudedLine, {{"210 0.0\n220 0.0\n230 1.0\n", ""}}, kNone, kCompareEqual, 0x40},
        // Extended data of the same application at the same place is compared like any group.
        {"same application, another text", kCircleWithData, {{"1000 hello", "1000 world"}}, kNone, kCompareModified,
         0x41},
        {"same application, another short", kCircleWithData, {{"1070 7", "1070 8"}}, kNone, kCompareModified, 0x41},
        {"another application", kCircleWithData, {{"1001 APP1", "1001 APP2"}}, kNone, kCompareModified, 0x41},
        // A group the new list holds where the old one holds another: the codes differ.
        {"a group inserted in the middle", kCircle41, {{"100 AcDbCircle\n", "100 AcDbCircle\n 39 1.0\n"}}, kNone,
         kCompareModified, 0x41},
    });
}

TEST_F(EntityComparison, PointersCompareByTheHandleTheyNameAndChunksByTheirBytes)
{
    // Pointer groups and binary chunks of a drawing compared with a copy of itself must be equal,
    // although entity names of two drawings never meet.
    const std::string material = Edited(kLine40, {{"  8 0\n", "  8 0\n347 70\n"}});
    const std::string nullMaterial = Edited(kLine40, {{"  8 0\n", "  8 0\n347 0\n"}});
    const std::string graphics = Edited(kLine40, {{"  8 0\n", "  8 0\n 92 8\n310 0102030405060708\n"}});
    const std::string owned = Edited(kLine40, {{"330 1F\n", "102 {ACAD_REACTORS\n330 70\n102 }\n102 {ACAD_XDICTIONARY\n"
                                                           "360 70\n102 }\n330 1F\n"}});
    RunCases({
        {"material pointer, same handle", material, {}, kNone, kCompareEqual, 0x40},
        {"material pointer, another handle", material, {{"347 70", "347 71"}}, kNone, kCompareModified, 0x40},
        {"material pointer, both null", nullMaterial, {}, kNone, kCompareEqual, 0x40},
        {"material pointer, null against a handle", nullMaterial, {{"347 0", "347 70"}}, kNone, kCompareModified,
         0x40},
        {"material pointer, a handle against null", material, {{"347 70", "347 0"}}, kNone, kCompareModified, 0x40},
        {"proxy graphics, same bytes", graphics, {}, kNone, kCompareEqual, 0x40},
        {"proxy graphics, one byte changed", graphics, {{"310 0102030405060708", "310 0102030405060709"}}, kNone,
         kCompareModified, 0x40},
        {"proxy graphics, shorter", graphics, {{"310 0102030405060708", "310 01020304050607"}}, kNone,
         kCompareModified, 0x40},
        // Reactors (330) and the extension dictionary (360) are passed over whatever they name.
        {"reactor and dictionary elsewhere", owned, {{"330 70", "330 71"}, {"360 70", "360 71"}}, kNone,
         kCompareEqual, 0x40},
    });
}

TEST_F(EntityComparison, PointsUnderStringCodesCompareAsPoints)
{
    // A viewport's UCS origin and axes (110 to 112) come as points, although the table calls the
    // codes strings; they follow every rule of points.
    const std::string viewport = R"(
  0 VIEWPORT
  5 40
330 1F
100 AcDbEntity
  8 0
100 AcDbViewport
 10 0.0
 20 0.0
 30 0.0
 40 100.0
 41 80.0
 69 2
110 1.0
120 2.0
130 3.0
111 1.0
121 0.0
131 0.0
112 0.0
122 1.0
132 0.0
)";
    RunCases({
        {"same origin", viewport, {}, kNone, kCompareEqual, 0x40},
        {"origin y moved", viewport, {{"120 2.0", "120 2.5"}}, kNone, kCompareModified, 0x40},
        {"x axis by 1e-8 from 0", viewport, {{"121 0.0", "121 0.00000001"}}, kNone, kCompareEqual, 0x40},
        {"x axis by 2e-8 from 0", viewport, {{"121 0.0", "121 0.00000002"}}, kNone, kCompareModified, 0x40},
        {"y axis z, off", viewport, {{"132 0.0", "132 0.5"}}, kNone, kCompareModified, 0x40},
        {"y axis z, on", viewport, {{"132 0.0", "132 0.5"}}, kZAxisOn, kCompareEqual, 0x40},
    });
}

// A polyline of three vertices (61 to 63) and its end (64); inserts without attributes followed by
// a line (61).
const std::string kPolyline60 = R"(
  0 POLYLINE
  5 60
330 1F
100 AcDbEntity
  8 0
100 AcDb2dPolyline
 66 1
 10 0.0
 20 0.0
 30 0.0
 70 0
  0 VERTEX
  5 61
330 60
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDb2dVertex
 10 0.0
 20 0.0
 30 0.0
  0 VERTEX
  5 62
330 60
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDb2dVertex
 10 10.0
 20 0.0
 30 0.0
  0 VERTEX
  5 63
330 60
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDb2dVertex
 10 10.0
 20 10.0
 30 0.0
  0 SEQEND
  5 64
330 60
100 AcDbEntity
  8 0
)";

const std::string kExtraVertex = R"(  0 VERTEX
  5 65
330 60
100 AcDbEntity
  8 0
100 AcDbVertex
100 AcDb2dVertex
 10 0.0
 20 10.0
 30 0.0
)";

const std::string kLwPolyline60 = R"(
  0 LWPOLYLINE
  5 60
330 1F
100 AcDbEntity
  8 0
100 AcDbPolyline
 90 3
 70 0
 10 0.0
 20 0.0
 10 10.0
 20 0.0
 10 10.0
 20 10.0
)";


const std::string kExtraAttribute = R"(  0 ATTRIB
  5 64
330 60
100 AcDbEntity
  8 0
100 AcDbText
 10 21.0
 20 39.0
 30 0.0
 40 2.0
  1 left
100 AcDbAttribute
  2 HINGE
 70 0
)";

const std::string kPlainLine61 = R"(  0 LINE
  5 61
330 1F
100 AcDbEntity
  8 0
100 AcDbLine
 10 0.0
 20 0.0
 30 0.0
 11 5.0
 21 0.0
 31 0.0
)";

const std::string kPlainInsert60 = R"(
  0 INSERT
  5 60
330 1F
100 AcDbEntity
  8 0
100 AcDbBlockReference
  2 DOOR
 10 20.0
 20 30.0
 30 0.0
)" + kPlainLine61;

// What follows an insert without attributes becomes another entity under the same handle.
const std::string kCircle61 = Edited(kCircle41, {{"  5 41", "  5 61"}}).substr(1);

const std::string kFlagZeroInsert60 =
    Edited(kPlainInsert60, {{"100 AcDbBlockReference\n", "100 AcDbBlockReference\n 66 0\n"}});

TEST_F(EntityComparison, PolylinesAndAttributedInsertsAreComparedThroughTheirSequences)
{
    const std::string seqend = "  0 SEQEND\n  5 64\n330 60\n";
    const std::string attributeSeqend = "  0 SEQEND\n  5 63\n330 60\n";
    RunCases({
        {"polyline, the same", kPolyline60, {}, kNone, kCompareEqual, 0x60},
        {"polyline, third vertex moved", kPolyline60, {{" 10 10.0\n 20 10.0", " 10 10.0\n 20 12.0"}}, kNone,
         kCompareModified, 0x60},
        {"polyline, one vertex more", kPolyline60, {{seqend, kExtraVertex + seqend}}, kNone, kCompareModified, 0x60},
        {"polyline, one vertex less", kPolyline60,
         {{"  0 VERTEX\n  5 63\n330 60\n100 AcDbEntity\n  8 0\n100 AcDbVertex\n100 AcDb2dVertex\n 10 10.0\n 20 10.0\n"
           " 30 0.0\n", ""}},
         kNone, kCompareModified, 0x60},
        // The options apply to the vertices as well.
        {"polyline, vertex layer, off", kPolyline60, {{"  5 62\n330 60\n100 AcDbEntity\n  8 0\n",
                                                       "  5 62\n330 60\n100 AcDbEntity\n  8 WALLS\n"}},
         kNone, kCompareModified, 0x60},
        {"polyline, vertex layer, on", kPolyline60, {{"  5 62\n330 60\n100 AcDbEntity\n  8 0\n",
                                                      "  5 62\n330 60\n100 AcDbEntity\n  8 WALLS\n"}},
         kLayerOn, kCompareEqual, 0x60},
        // The end of both sequences ends the comparison; the end markers themselves are not compared.
        {"polyline, end marker's layer", kPolyline60, {{seqend + "100 AcDbEntity\n  8 0\n",
                                                        seqend + "100 AcDbEntity\n  8 WALLS\n"}},
         kNone, kCompareEqual, 0x60},
        {"lightweight polyline, vertex moved", kLwPolyline60, {{" 10 10.0\n 20 10.0", " 10 10.0\n 20 12.0"}}, kNone,
         kCompareModified, 0x60},

        {"insert, the same", kDoor60, {}, kNone, kCompareEqual, 0x60},
        {"insert, first attribute's text", kDoor60, {{"  1 7\n", "  1 8\n"}}, kNone, kCompareModified,
         0x60},
        {"insert, second attribute's text", kDoor60, {{"  1 oak\n", "  1 ash\n"}}, kNone,
         kCompareModified, 0x60},
        {"insert, one attribute more", kDoor60, {{attributeSeqend, kExtraAttribute + attributeSeqend}},
         kNone, kCompareModified, 0x60},
        {"insert, attribute layer on", kDoor60, {{"  5 62\n330 60\n100 AcDbEntity\n  8 0\n",
                                                               "  5 62\n330 60\n100 AcDbEntity\n  8 NOTES\n"}},
         kLayerOn, kCompareEqual, 0x60},
        {"insert, moved", kDoor60, {{" 10 20.0", " 10 25.0"}}, kNone, kCompareModified, 0x60},
        // Without attributes the insert's own list is all: the entity after it does not count.
        {"insert without 66, the line after it moved", kPlainInsert60, {{" 11 5.0", " 11 6.0"}}, kNone,
         kCompareEqual, 0x60},
        {"insert without 66, a circle after it", kPlainInsert60, {{kPlainLine61, kCircle61}}, kNone,
         kCompareEqual, 0x60},
        {"insert with 66 0, a circle after it", kFlagZeroInsert60, {{kPlainLine61, kCircle61}}, kNone,
         kCompareEqual, 0x60},
        {"insert without 66, moved", kPlainInsert60, {{" 10 20.0", " 10 25.0"}}, kNone, kCompareModified, 0x60},
    });
}

TEST_F(EntityComparison, WalksThatRunOutGiveNotComparable)
{
    // A list whose last group is a linetype: with LINETYPE on the step over it runs past the end. An
    // entity of a type the stand-in does not model, with no data of its own, ends with its common
    // part, the linetype last.
    const std::string point = R"(
  0 ACME_MARK
  5 40
330 1F
100 AcDbEntity
  8 0
  6 DASHED
)";
    // A polyline that is the drawing's last entity, without vertices or end marker on the old side.
    const std::string bare = R"(
  0 POLYLINE
  5 60
330 1F
100 AcDbEntity
  8 0
100 AcDb2dPolyline
 66 1
 10 0.0
 20 0.0
 30 0.0
 70 0
)";
    RunCases({
        {"linetype last, off", point, {}, kNone, kCompareEqual, 0x40},
        {"linetype last, on", point, {}, kLinetypeOn, kCompareNotComparable, 0x40},
        {"sequence ends early", bare, {{" 70 0\n", " 70 0\n" + kExtraVertex + "  0 SEQEND\n  5 64\n330 60\n"}},
         kNone, kCompareNotComparable, 0x60},
    });
}

TEST_F(EntityComparison, BothEntitiesComeBackOpenForWriteAfterTheListsWereRead)
{
    LoadPair(kDoor60 + kLine40, {{" 11 100.0", " 11 100.5"}});

    // The host gives no data list of an entity open for write; an equal result therefore shows
    // that both were closed before their lists were read.
    {
        HeldEntity open(*oldDb, 0x40);
        ads_name name;
        ASSERT_EQ(acdbGetAdsName(name, IdOf(*oldDb, 0x40)), RTNORM);
        EXPECT_EQ(acdbEntGet(name), nullptr);
    }

    struct Pair {
        uint64_t handle;
        int expected;
    } pairs[] = {{0x60, kCompareEqual}, {0x40, kCompareModified}};
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.handle);
        HeldEntity oldEntity(*oldDb, pair.handle);
        HeldEntity newEntity(*newDb, pair.handle);
        const AcDbObjectId oldId = oldEntity.get()->objectId();
        const AcDbObjectId newId = newEntity.get()->objectId();
        EXPECT_EQ(CompareEntities(oldEntity.ref(), newEntity.ref(), ClassifyEntity(oldEntity.get())), pair.expected);
        ASSERT_TRUE(oldEntity.get() && newEntity.get());
        EXPECT_EQ(oldEntity.get()->objectId(), oldId);
        EXPECT_EQ(newEntity.get()->objectId(), newId);
        EXPECT_EQ(oldEntity.get()->setColorIndex(3), Acad::eOk);
        EXPECT_EQ(newEntity.get()->setColorIndex(3), Acad::eOk);
    }
    // The attributes walked were opened for read only for the walk, and closed again.
    for (uint64_t attribute : {0x61, 0x62}) {
        HeldEntity oldAttribute(*oldDb, attribute);
        HeldEntity newAttribute(*newDb, attribute);
        EXPECT_TRUE(oldAttribute.get() && newAttribute.get()) << std::hex << attribute;
    }
}

TEST_F(EntityComparison, WithoutTwoEntitiesOfADatabaseNothingIsClosed)
{
    LoadPair(kLine40, {});
    HeldEntity oldEntity(*oldDb, 0x40);
    HeldEntity newEntity(*newDb, 0x40);
    AcDbEntity* const oldOpen = oldEntity.get();
    AcDbEntity* const newOpen = newEntity.get();

    AcDbEntity* missing = nullptr;
    EXPECT_EQ(CompareEntities(missing, newEntity.ref(), kTypeLine), kCompareNotComparable);
    EXPECT_EQ(CompareEntities(oldEntity.ref(), missing, kTypeLine), kCompareNotComparable);

    // An entity that is in no database has no entity name: both stay open as they came.
    auto loose = std::make_unique<AcDbLine>(AcGePoint3d(0, 0, 0), AcGePoint3d(100, 0, 0));
    AcDbEntity* looseEntity = loose.get();
    EXPECT_EQ(CompareEntities(oldEntity.ref(), looseEntity, kTypeLine), kCompareNotComparable);
    EXPECT_EQ(looseEntity, loose.get());

    EXPECT_EQ(oldEntity.get(), oldOpen);
    EXPECT_EQ(newEntity.get(), newOpen);
    EXPECT_TRUE(oldOpen->isWriteEnabled());
    EXPECT_TRUE(newOpen->isWriteEnabled());
}

TEST_F(EntityComparison, OptionsAreReadAtEveryCall)
{
    LoadPair(kText42, {{"  8 NOTES\n", "  8 0\n"}, {" 40 3.5", " 40 2.0"}});
    struct Step {
        const TCHAR* key;
        int value;
        int expected;
    } steps[] = {
        {SETTING_LAYER, 1, kCompareModified},     // the height still differs
        {SETTING_TEXTHEIGHT, 1, kCompareEqual},   // now both are hidden
        {SETTING_LAYER, 0, kCompareModified},     // and the layer shows again
    };
    for (const Step& step : steps) {
        Setting(step.key, step.value);
        HeldEntity oldEntity(*oldDb, 0x42);
        HeldEntity newEntity(*newDb, 0x42);
        EXPECT_EQ(CompareEntities(oldEntity.ref(), newEntity.ref(), kTypeText), step.expected)
            << U(step.key) << "=" << step.value;
    }
}

}  // namespace
