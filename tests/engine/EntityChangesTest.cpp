// What differs between an entity and its edited counterpart, group by group: each case is an old
// entity, the textual edit that makes the new one, the options that are on, and the changes listed.
#include "engine/EntityChanges.h"

#include "engine/EntityComparison.h"

#include "EngineFixtures.h"

#include <adslib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// "%g" keeps six significant digits and drops trailing zeros, so 100.0 reads "100" and a
// difference beyond the sixth digit disappears from the text. The longest result, such as
// "-1.79769e+308", fits well within the buffer.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The kind decides which member of the value is read. A dash can stand on both sides, as in "0
// LINE -3 removed: - -> -", so it is the word for the change, not the dash, that tells an added
// group from a removed one.
std::string ValueText(const GroupValue& value)
{
    switch (value.kind) {
    case RTREAL: return Number(value.coordinates[0]);
    case RT3DPOINT:
        return "(" + Number(value.coordinates[0]) + "," + Number(value.coordinates[1]) + "," +
               Number(value.coordinates[2]) + ")";
    case RTSHORT:
    case RTLONG:
    case RTINT64: return std::to_string(value.integer);
    case RTNONE: return "-";
    default: return U(value.text);
    }
}

// "part type code kind: old -> new", the side a change lacks as "-".
std::string Describe(const GroupChange& change)
{
    // Indexed by change.kind, so the order here has to follow the numeric values of the kinds in
    // GroupChange; a reordered enum would mislabel every line.
    static const char* const kKinds[] = {"changed", "added", "removed"};
    return std::to_string(change.part) + " " + U(change.partType) + " " + std::to_string(change.groupCode) + " " +
           kKinds[change.kind] + ": " + ValueText(change.oldValue) + " -> " + ValueText(change.newValue);
}

struct Option {
    const TCHAR* key;
    int value;
};

struct Case {
    const char* name;
    std::string oldEntities;
    // An old text often takes in a neighbouring line to single out its place: "  8 0\n100
    // AcDbLine" is the layer just before the line's own data.
    std::vector<std::pair<std::string, std::string>> edits;  // old text -> new text
    std::vector<Option> options;
    // The number group 5 spells in hexadecimal: "5 50" is 0x50. It has to survive the edits,
    // because both drawings are searched for it.
    uint64_t handle;
    int verdict;
    // Compared as a whole, so order and count matter as much as the text.
    std::vector<std::string> changes;
};

// Vertices (0,0), (10,0) and (10,10). Group 90 holds their count, so an edit that inserts a vertex
// has to raise it too.
const std::string kLwPolyline50 = R"(
  0 LWPOLYLINE
  5 50
330 1F
100 AcDbEntity
  8 0
100 AcDbPolyline
 90 3
 70 0
 43 0.0
 10 0.0
 20 0.0
 10 10.0
 20 0.0
 10 10.0
 20 10.0
)";

// The extended data stands last, so an edit can cut it from 1001 on without touching the geometry.
const std::string kLineWithData51 = R"(
  0 LINE
  5 51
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
1001 APP1
1000 first
1070 7
)";

class EntityChanges : public EngineTest {
protected:
    // A failed ASSERT leaves only this function, so a loop over cases still goes on to the next
    // one.
    void Run(const Case& c)
    {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps one case's options from reaching the next. Declared
        // before the databases, it is destroyed after them.
        ScratchDir caseDir;
        // Has to come before the options are written, or they would go to the settings file set
        // previously.
        SetSettingsFilePath(T(caseDir.File("settings.ini")).c_str());
        for (const Option& option : c.options) WriteSettingInt(option.key, option.value);
        auto oldDb = LoadPairs(caseDir, "old.dxf", Drawing(c.oldEntities));
        // Made from the same text as the old drawing, so whatever the edits leave alone is
        // identical on both sides.
        auto newDb = LoadPairs(caseDir, "new.dxf", Drawing(Edited(c.oldEntities, c.edits)));
        ASSERT_TRUE(oldDb && newDb);
        std::vector<GroupChange> changes;
        // EXPECT rather than ASSERT: with a wrong verdict the list is still compared, which helps
        // to find the cause.
        EXPECT_EQ(ListEntityChanges(IdOf(*oldDb, c.handle), IdOf(*newDb, c.handle), changes), c.verdict);
        std::vector<std::string> described;
        for (const GroupChange& change : changes) described.push_back(Describe(change));
        EXPECT_EQ(described, c.changes);
        // Both entities are closed again and unchanged: they open for write, and compare equal to
        // themselves.
        for (AcDbDatabase* db : {oldDb.get(), newDb.get()}) {
            AcDbEntity* entity = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(entity, IdOf(*db, c.handle), AcDb::kForWrite), Acad::eOk);
            entity->close();
        }
    }
};

TEST_F(EntityChanges, ListsTheGroupsAnEditChangedUnderTheIgnoreOptions)
{
    // Part 0 is the entity itself, and its attributes or vertices count from 1. An added vertex
    // also lists groups its text does not give, such as 67 or 42, with value 0. In the light
    // polyline the added run reads 40, 41, 42, 10 instead of starting at the point: widths and
    // bulges are 0 throughout, so both runs describe the same insertion.
    const std::vector<Case> cases = {
        {"layer", kLine40, {{"  8 0\n100 AcDbLine", "  8 NOTES\n100 AcDbLine"}}, {}, 0x40, kCompareModified,
         {"0 LINE 8 changed: 0 -> NOTES"}},
        {"layer ignored", kLine40, {{"  8 0\n100 AcDbLine", "  8 NOTES\n100 AcDbLine"}}, {{SETTING_LAYER, 1}}, 0x40,
         kCompareEqual, {}},
        {"moved end point", kLine40, {{" 11 100.0", " 11 120.0"}}, {}, 0x40, kCompareModified,
         {"0 LINE 11 changed: (100,0,0) -> (120,0,0)"}},
        {"end point and layer", kLine40, {{" 11 100.0", " 11 120.0"}, {"  8 0\n100 AcDbLine", "  8 NOTES\n100 AcDbLine"}},
         {{SETTING_LAYER, 1}}, 0x40, kCompareModified, {"0 LINE 11 changed: (100,0,0) -> (120,0,0)"}},
        {"z only, ZAXIS on", kLine40, {{" 31 0.0", " 31 4.0"}}, {{SETTING_ZAXIS, 1}}, 0x40, kCompareEqual, {}},
        {"colour", kCircle41, {{" 62 1", " 62 3"}}, {}, 0x41, kCompareModified, {"0 CIRCLE 62 changed: 1 -> 3"}},
        {"colour ignored", kCircle41, {{" 62 1", " 62 3"}}, {{SETTING_COLOR, 1}}, 0x41, kCompareEqual, {}},
        // With COLOR on, a colour of its own against by layer still differs: one list lacks the group.
        {"colour by layer, COLOR on", kCircle41, {{" 62 1\n", ""}}, {{SETTING_COLOR, 1}}, 0x41, kCompareModified,
         {"0 CIRCLE 62 removed: 1 -> -"}},
        {"edited text", kText42, {{"  1 Plan", "  1 Plan B"}}, {}, 0x42, kCompareModified,
         {"0 TEXT 1 changed: Plan -> Plan B"}},
        {"height ignored, text not", kText42, {{"  1 Plan", "  1 Plan B"}, {" 40 3.5", " 40 5.0"}},
         {{SETTING_TEXTHEIGHT, 1}}, 0x42, kCompareModified, {"0 TEXT 1 changed: Plan -> Plan B"}},
        {"attribute text", kDoor43, {{"  1 7", "  1 8"}}, {}, 0x43, kCompareModified, {"1 ATTRIB 1 changed: 7 -> 8"}},
        {"vertex added", kPolyline47,
         {{"  0 SEQEND\n  5 4A",
           "  0 VERTEX\n  5 4F\n330 47\n100 AcDbEntity\n  8 0\n100 AcDbVertex\n100 AcDb2dVertex\n 10 20.0\n 20 5.0\n"
           " 30 0.0\n  0 SEQEND\n  5 4A"}},
         {}, 0x47, kCompareModified,
         {"3 VERTEX 0 added: - -> VERTEX", "3 VERTEX 67 added: - -> 0", "3 VERTEX 8 added: - -> 0",
          "3 VERTEX 10 added: - -> (20,5,0)", "3 VERTEX 40 added: - -> 0", "3 VERTEX 41 added: - -> 0",
          "3 VERTEX 42 added: - -> 0", "3 VERTEX 70 added: - -> 0", "3 VERTEX 50 added: - -> 0"}},
        {"vertex moved", kPolyline47, {{" 10 10.0\n 20 5.0", " 10 10.0\n 20 6.0"}}, {}, 0x47, kCompareModified,
         {"2 VERTEX 10 changed: (10,5,0) -> (10,6,0)"}},
        // An inserted vertex of a light polyline is one added vertex (its point, widths and bulge),
        // not a change of each after it.
        {"light polyline vertex inserted", kLwPolyline50,
         {{" 90 3", " 90 4"}, {" 10 10.0\n 20 0.0", " 10 5.0\n 20 -2.0\n 10 10.0\n 20 0.0"}}, {}, 0x50, kCompareModified,
         {"0 LWPOLYLINE 90 changed: 3 -> 4", "0 LWPOLYLINE 40 added: - -> 0", "0 LWPOLYLINE 41 added: - -> 0",
          "0 LWPOLYLINE 42 added: - -> 0", "0 LWPOLYLINE 10 added: - -> (5,-2,0)"}},
        {"extended data value", kLineWithData51, {{"1000 first", "1000 second"}}, {}, 0x51, kCompareModified,
         {"0 LINE 1000 changed: first -> second"}},
        {"extended data gone with a moved point", kLineWithData51, {{"1001 APP1\n1000 first\n1070 7\n", ""}, {" 11 5.0", " 11 6.0"}},
         {}, 0x51, kCompareModified,
         {"0 LINE 11 changed: (5,0,0) -> (6,0,0)", "0 LINE -3 removed: - -> -", "0 LINE 1001 removed: APP1 -> -",
          "0 LINE 1000 removed: first -> -", "0 LINE 1070 removed: 7 -> -"}},
        {"unchanged", kLine40, {}, {}, 0x40, kCompareEqual, {}},
    };
    for (const Case& c : cases) Run(c);
}

// The part type comes from the old side: even the added radius is listed under LINE. Layer and
// point 10 agree in both entities and are therefore not listed, while 11 exists only in the line
// and 40 only in the circle.
TEST_F(EntityChanges, EntitiesOfDifferentClassesAreModifiedAndTheTypeShows)
{
    // The same handle names a line in the old drawing and a circle in the new one.
    Run({"line became circle",
         kLine40,
         {{"  0 LINE\n  5 40", "  0 CIRCLE\n  5 40"},
          {"100 AcDbLine\n 10 0.0\n 20 0.0\n 30 0.0\n 11 100.0\n 21 0.0\n 31 0.0",
           "100 AcDbCircle\n 10 0.0\n 20 0.0\n 30 0.0\n 40 100.0"}},
         {},
         0x40,
         kCompareModified,
         {"0 LINE 0 changed: LINE -> CIRCLE", "0 LINE 100 changed: AcDbLine -> AcDbCircle",
          "0 LINE 11 removed: (100,0,0) -> -", "0 LINE 40 added: - -> 100"}});
}

// A light polyline of that many vertices, each moved right by the shift.
std::string LongPolyline(int vertices, double shift)
{
    std::string pairs = "\n  0 LWPOLYLINE\n  5 52\n330 1F\n100 AcDbEntity\n  8 0\n100 AcDbPolyline\n 90 " +
                        std::to_string(vertices) + "\n 70 0\n";
    for (int i = 0; i < vertices; ++i) {
        // Old x values are even whole numbers, and a shift of 0.5 puts the new ones between them,
        // so no new vertex coincides with any old one. Vertex 8 goes from (16,1) to (16.5,1).
        pairs += " 10 " + std::to_string(i * 2 + shift) + "\n 20 " + std::to_string(i % 7) + ".0\n";
    }
    return pairs;
}

// No point has an equal on the other side to anchor the pairing, yet vertex i has to be paired
// with vertex i, not listed as one removed and one added.
TEST_F(EntityChanges, EveryVertexOfALongPolylineMovedIsOneChangeEach)
{
    // Small enough to be aligned, and so long that the middle is paired in step instead.
    for (const int vertices : {900, 2200}) {
        SCOPED_TRACE(vertices);
        auto oldDb = Load("old.dxf", Drawing(LongPolyline(vertices, 0)));
        auto newDb = Load("new.dxf", Drawing(LongPolyline(vertices, 0.5)));
        ASSERT_TRUE(oldDb && newDb);
        std::vector<GroupChange> changes;
        ASSERT_EQ(ListEntityChanges(IdOf(*oldDb, 0x52), IdOf(*newDb, 0x52), changes), kCompareModified);
        // One change per vertex also means that widths and bulges, equal on both sides, are not
        // listed. ASSERT, because the indexing below relies on this size.
        ASSERT_EQ(changes.size(), static_cast<size_t>(vertices));
        // First, middle and last are enough to show a slip in the pairing: of 900 vertices, entry
        // 450 has to read 900 -> 900.5, and a pairing off by one would be 2 out.
        for (int i : {0, vertices / 2, vertices - 1}) {
            const GroupChange& change = changes[static_cast<size_t>(i)];
            EXPECT_EQ(change.kind, GroupChange::kChanged);
            EXPECT_EQ(change.groupCode, 10);
            EXPECT_DOUBLE_EQ(change.oldValue.coordinates[0], i * 2.0);
            EXPECT_DOUBLE_EQ(change.newValue.coordinates[0], i * 2.0 + 0.5);
        }
    }
}

}  // namespace
