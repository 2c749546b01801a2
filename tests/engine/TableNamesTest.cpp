// Names of table records between two writers: an anonymous block's name is the writer's own
// numbering and compares through the block record it names, and names of records compare
// without regard to case, as the host finds them. A real change beside each is still one.
#include "engine/EntityChanges.h"
#include "engine/EntityComparison.h"
#include "engine/DrawingComparison.h"
#include "engine/GeometricPairing.h"

#include "EngineFixtures.h"
#include "RenumberedHandles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// Each pair is text to find and the text to put in its place, as Edited takes them.
typedef std::vector<std::pair<std::string, std::string>> Edits;

// Two anonymous blocks: record 50 holds a line along x, record 51 one along y.
std::string AnonymousRecords(const std::string& first, const std::string& second)
{
    // The handle is fixed by the caller and only the name varies, so a drawing built with other
    // names still has the same records 50 and 51.
    auto record = [](const std::string& handle, const std::string& name) {
        return "  0 BLOCK_RECORD\n  5 " + handle + "\n330 1\n100 AcDbSymbolTableRecord\n100 AcDbBlockTableRecord\n  2 " +
               name + "\n";
    };
    return record("50", first) + record("51", second);
}

// Handles 50 to 57 stay the same whatever the names are: record 50 owns 52 to 54 and record 51
// owns 55 to 57. firstEnd moves the end of the first block's line only, which gives a block with
// the same name but other contents.
std::string AnonymousBlocks(const std::string& first, const std::string& second, const std::string& firstEnd = "10.0")
{
    auto block = [](const std::string& record, const std::string& begin, const std::string& name, const std::string& line,
                    const std::string& end, const std::string& x, const std::string& y) {
        // BLOCK, LINE and ENDBLK all point back to the same record through group 330, so the three
        // share one owner text.
        const std::string owner = "330 " + record + "\n100 AcDbEntity\n  8 0\n";
        return "  0 BLOCK\n  5 " + begin + "\n" + owner + "100 AcDbBlockBegin\n  2 " + name +
               "\n 70 1\n 10 0.0\n 20 0.0\n 30 0.0\n  3 " + name + "\n  0 LINE\n  5 " + line + "\n" + owner +
               "100 AcDbLine\n 10 0.0\n 20 0.0\n 30 0.0\n 11 " + x + "\n 21 " + y + "\n 31 0.0\n  0 ENDBLK\n  5 " + end +
               "\n" + owner + "100 AcDbBlockEnd\n";
    };
    // By default the lines run from the origin to (10, 0) and to (0, 10). They must differ, or a
    // reference to the wrong block could not be told from one to the right block by what the
    // blocks hold.
    return block("50", "52", first, "53", "54", firstEnd, "0.0") + block("51", "55", second, "56", "57", "0.0", "10.0");
}

// The drawing with the dimension (46) and the blocks under the names given.
DrawingParts WithBlocks(const std::string& entities, const std::string& first, const std::string& second,
                        const std::string& firstEnd = "10.0")
{
    // The same two names go to the records and to the BLOCK entities, since a block's name stands
    // in both places and the two have to agree.
    return DrawingParts{entities, "", AnonymousRecords(first, second), AnonymousBlocks(first, second, firstEnd)};
}

// One entity, found by the same handle in both drawings, and the result its comparison must give.
struct NameCase {
    const char* name;
    DrawingParts oldParts;
    DrawingParts newParts;
    uint64_t handle;
    int expected;
    // Last and defaulted, so that a case's braces name it only when the LAYER setting is to be on.
    int layerOption = 0;
};

const std::string kLayeredText = kText42;
// The style group is written out so that the cases have a "7 Standard" to replace.
const std::string kStyledText = Edited(kText42, {{"  1 Plan\n", "  1 Plan\n  7 Standard\n"}});
const std::string kDashedCircle = Edited(kCircle41, {{"  8 0\n", "  8 0\n  6 DASHED\n"}});
// Extended data comes after the entity's own groups: 1001 names an application, 1003 a layer, and
// 1000 is free text. So one entity carries both names that ignore case and a text that does not.
const std::string kCircleWithData = kCircle41 + "1001 APP1\n1000 hello\n1003 NOTES\n";

DrawingParts Plain(const std::string& entities)
{
    return DrawingParts{entities, "", "", ""};
}

// Two ways to compare: CompareOne asks for the result of a single pair of entities, while
// CompareFiles runs the whole comparison and reads its counts back from the result file. Pairing
// matters only in the second, as CompareOne finds both entities by handle.
class TableNames : public EngineTest {
protected:
    // Gives -1 when a drawing does not load or the handle opens no entity in one of them.
    int CompareOne(const NameCase& c)
    {
        // Set for every case, also when it is 0, so that the one case with LAYER on does not carry
        // over into the cases after it.
        Setting(SETTING_LAYER, c.layerOption);
        auto oldDb = Load("old.dxf", Drawing(c.oldParts));
        auto newDb = Load("new.dxf", Drawing(c.newParts));
        if (!oldDb || !newDb) return -1;
        // Declared after the databases, so both entities are released before the databases they
        // belong to are destroyed.
        HeldEntity oldEntity(*oldDb, c.handle);
        HeldEntity newEntity(*newDb, c.handle);
        if (!oldEntity.get() || !newEntity.get()) return -1;
        return CompareEntities(oldEntity.ref(), newEntity.ref(), ClassifyEntity(oldEntity.get()));
    }

    // In the order modified, deleted, added, which the braces in the cases rely on: {0, 1, 1} is
    // one deleted and one added. The defaulted operator lets EXPECT_EQ compare all three at once.
    struct Counts {
        int diff, deleted, added;
        bool operator==(const Counts&) const = default;
    };

    // Takes finished DXF bytes and not parts, because renumbering and the shared example drawings
    // work on whole files. The match setting decides whether entities are paired by handle or by
    // geometry, and has to be set before the comparison runs.
    Counts CompareFiles(const std::string& oldDxf, const std::string& newDxf, int match)
    {
        Setting(SETTING_MATCH, match);
        std::error_code ignored;
        // Clears an earlier result, as a test calls this several times in one directory. The
        // error_code overload keeps a missing file from throwing.
        std::filesystem::remove(dir.File("cmp.txt"), ignored);
        WriteBytes(dir.File("old.dxf"), oldDxf);
        WriteBytes(dir.File("new.dxf"), newDxf);
        auto oldDb = LoadDrawing(dir.File("old.dxf"));
        auto newDb = LoadDrawing(dir.File("new.dxf"));
        // No case expects negative counts, so a drawing that fails to load cannot pass for one
        // without changes.
        if (!oldDb || !newDb) return {-1, -1, -1};
        EXPECT_TRUE(CompareDrawings(oldDb.get(), newDb.get(), EnabledTypeSet(), ResultPath().c_str()));
        // The count section has one key for each result section, named like it. A missing key
        // gives -1 and not 0, so an unwritten count is not taken for "no changes"; the cast brings
        // the -1 back from the unsigned return type.
        auto count = [&](const TCHAR* section) {
            return static_cast<int>(GetPrivateProfileInt(RESULT_SECTION_COUNT, section, -1, ResultPath().c_str()));
        };
        return {count(RESULT_SECTION_DIFF), count(RESULT_SECTION_DELETE), count(RESULT_SECTION_ADD)};
    }
};

TEST_F(TableNames, AnAnonymousBlockComparesByTheRecordItNames)
{
    const std::string& dimension = kDimension46;  // names *D1
    // The dimension now names the second block, record 51, instead of record 50.
    const std::string onSecond = Edited(dimension, {{"  2 *D1\n", "  2 *D2\n"}});
    // What counts is the record behind the name. *D1 against *D3 is equal when both name record
    // 50. In "another record under the first one's old name" both sides read *D1, but the new *D1
    // is record 51, so the dimension is modified although its own text has not changed.
    const std::vector<NameCase> cases = {
        {"the same names", WithBlocks(dimension, "*D1", "*D2"), WithBlocks(dimension, "*D1", "*D2"), 0x46, kCompareEqual},
        // Another writer numbers the same blocks *D3 and *D4.
        {"its record renumbered", WithBlocks(dimension, "*D1", "*D2"),
         WithBlocks(Edited(dimension, {{"  2 *D1\n", "  2 *D3\n"}}), "*D3", "*D4"), 0x46, kCompareEqual},
        {"and the other way round", WithBlocks(Edited(dimension, {{"  2 *D1\n", "  2 *D3\n"}}), "*D3", "*D4"),
         WithBlocks(dimension, "*D1", "*D2"), 0x46, kCompareEqual},
        {"another record", WithBlocks(dimension, "*D1", "*D2"), WithBlocks(onSecond, "*D1", "*D2"), 0x46, kCompareModified},
        {"another record under the first one's old name", WithBlocks(dimension, "*D1", "*D2"),
         WithBlocks(dimension, "*D3", "*D1"), 0x46, kCompareModified},
        {"renumbered, and the dimension moved", WithBlocks(dimension, "*D1", "*D2"),
         WithBlocks(Edited(dimension, {{"  2 *D1\n", "  2 *D3\n"}, {" 11 50.0", " 11 55.0"}}), "*D3", "*D4"), 0x46,
         kCompareModified},
        {"a name that names no block", WithBlocks(dimension, "*D1", "*D2"),
         WithBlocks(Edited(dimension, {{"  2 *D1\n", "  2 *D9\n"}}), "*D1", "*D2"), 0x46, kCompareModified},
        // The spaces are named blocks, however they are spelt.
        {"an anonymous block against model space", WithBlocks(dimension, "*D1", "*D2"),
         WithBlocks(Edited(dimension, {{"  2 *D1\n", "  2 *Model_Space\n"}}), "*D1", "*D2"), 0x46, kCompareModified},
    };
    for (const NameCase& c : cases) EXPECT_EQ(CompareOne(c), c.expected) << c.name;
}

TEST_F(TableNames, NamesOfTableRecordsCompareWithoutRegardToCase)
{
    auto edited = [](const std::string& entities, const Edits& edits) { return Plain(Edited(entities, edits)); };
    // A change of case alone is paired with a change to another name, so a comparison that skipped
    // the name altogether would fail too. NOTES against WALLS appears twice: modified with LAYER
    // at 0, equal with LAYER at 1.
    const std::vector<NameCase> cases = {
        {"a dimension style in capitals", Plain(kDimension46), edited(kDimension46, {{"  3 Standard", "  3 STANDARD"}}),
         0x46, kCompareEqual},
        {"another dimension style", Plain(kDimension46), edited(kDimension46, {{"  3 Standard", "  3 Annotative"}}), 0x46,
         kCompareModified},
        {"a layer in small letters", Plain(kLayeredText), edited(kLayeredText, {{"  8 NOTES", "  8 notes"}}), 0x42,
         kCompareEqual},
        {"another layer", Plain(kLayeredText), edited(kLayeredText, {{"  8 NOTES", "  8 WALLS"}}), 0x42, kCompareModified},
        {"another layer, with LAYER on", Plain(kLayeredText), edited(kLayeredText, {{"  8 NOTES", "  8 WALLS"}}), 0x42,
         kCompareEqual, 1},
        {"a text style in capitals", Plain(kStyledText), edited(kStyledText, {{"  7 Standard", "  7 STANDARD"}}), 0x42,
         kCompareEqual},
        {"another text style", Plain(kStyledText), edited(kStyledText, {{"  7 Standard", "  7 Title"}}), 0x42,
         kCompareModified},
        {"a linetype in small letters", Plain(kDashedCircle), edited(kDashedCircle, {{"  6 DASHED", "  6 Dashed"}}), 0x41,
         kCompareEqual},
        {"another linetype", Plain(kDashedCircle), edited(kDashedCircle, {{"  6 DASHED", "  6 HIDDEN"}}), 0x41,
         kCompareModified},
        {"a named block in small letters", Plain(kDoor43), edited(kDoor43, {{"  2 DOOR", "  2 door"}}), 0x43, kCompareEqual},
        {"another block", Plain(kDoor43), edited(kDoor43, {{"  2 DOOR", "  2 WINDOW"}}), 0x43, kCompareModified},
        {"an application and a layer of extended data in small letters", Plain(kCircleWithData),
         edited(kCircleWithData, {{"1001 APP1", "1001 app1"}, {"1003 NOTES", "1003 Notes"}}), 0x41, kCompareEqual},
        {"another application", Plain(kCircleWithData), edited(kCircleWithData, {{"1001 APP1", "1001 APP2"}}), 0x41,
         kCompareModified},
        // Texts that are no record's name keep their case.
        {"an extended-data text", Plain(kCircleWithData), edited(kCircleWithData, {{"1000 hello", "1000 Hello"}}), 0x41,
         kCompareModified},
        {"an attribute's tag", Plain(kDoor43), edited(kDoor43, {{"  2 NUM", "  2 num"}}), 0x43, kCompareModified},
        {"a text's contents", Plain(kLayeredText), edited(kLayeredText, {{"  1 Plan", "  1 PLAN"}}), 0x42, kCompareModified},
    };
    for (const NameCase& c : cases) EXPECT_EQ(CompareOne(c), c.expected) << c.name;
}

// What a tool lists of a modified dimension leaves out its block's new number.
TEST_F(TableNames, TheChangesOfAModifiedEntityLeaveOutARenumberedBlock)
{
    auto oldDb = Load("old.dxf", Drawing(WithBlocks(kDimension46, "*D1", "*D2")));
    // Three groups differ as text: the block's name (2), the text point (11) and the style's name
    // (3). Only the point is a real change.
    auto newDb = Load("new.dxf", Drawing(WithBlocks(Edited(kDimension46, {{"  2 *D1\n", "  2 *D3\n"},
                                                                          {" 11 50.0", " 11 55.0"},
                                                                          {"  3 Standard", "  3 STANDARD"}}),
                                                    "*D3", "*D4")));
    // The databases are dereferenced below, so the test must stop here if either is missing.
    ASSERT_TRUE(oldDb && newDb);
    std::vector<GroupChange> changes;
    ASSERT_EQ(ListEntityChanges(IdOf(*oldDb, 0x46), IdOf(*newDb, 0x46), changes), kCompareModified);
    std::vector<int> codes;
    for (const GroupChange& change : changes) codes.push_back(change.groupCode);
    // The exact list is checked: a 2 or a 3 in it would mean that a renumbered block or a style in
    // capitals was listed as a change.
    EXPECT_EQ(codes, (std::vector<int>{11}));
}

// A reference of an anonymous block (a dynamic block's state, say), by layer.
const std::string kAnonymousInsert47 = R"(
  0 INSERT
  5 47
330 1F
100 AcDbEntity
  8 0
100 AcDbBlockReference
  2 *U1
 10 5.0
 20 5.0
 30 0.0
)";

// Paired by geometry, a renumbered drawing's block records have other handles too: a reference's
// blocks are the same when they hold the same, and a dimension's block is only its picture.
TEST_F(TableNames, PairedByGeometryAnAnonymousBlockComparesByWhatItHolds)
{
    // The line break is part of the match, so the whole name is replaced and not the start of a
    // longer one.
    auto named = [](const std::string& entity, const std::string& from, const std::string& to) {
        return Edited(entity, {{"  2 " + from + "\n", "  2 " + to + "\n"}});
    };
    struct Case {
        const char* name;
        DrawingParts oldParts, newParts;
        Counts counts;
    };
    const DrawingParts reference = WithBlocks(kAnonymousInsert47, "*U1", "*U2");
    const DrawingParts dimension = WithBlocks(kDimension46, "*D1", "*D2");
    // In the reference cases *U4 is the block with the line to (0, 10), so naming it differs from
    // *U1 by contents, and so does *U3 with its line to 12.0. With the name still *U1 the longer
    // line is no change to the reference. For the dimension, 12.0 is no change even under a new
    // name; only moving its text point from 50.0 to 55.0 counts.
    const std::vector<Case> cases = {
        {"a reference's blocks renumbered", reference, WithBlocks(named(kAnonymousInsert47, "*U1", "*U3"), "*U3", "*U4"),
         {0, 0, 0}},
        {"the reference names the other block", reference,
         WithBlocks(named(kAnonymousInsert47, "*U1", "*U4"), "*U3", "*U4"), {1, 0, 0}},
        {"its block's line longer", reference,
         WithBlocks(named(kAnonymousInsert47, "*U1", "*U3"), "*U3", "*U4", "12.0"), {1, 0, 0}},
        {"its block's line longer, under its old name", reference, WithBlocks(kAnonymousInsert47, "*U1", "*U2", "12.0"),
         {0, 0, 0}},
        {"a dimension's blocks renumbered", dimension, WithBlocks(named(kDimension46, "*D1", "*D3"), "*D3", "*D4"),
         {0, 0, 0}},
        {"and its picture drawn apart", dimension, WithBlocks(named(kDimension46, "*D1", "*D3"), "*D3", "*D4", "12.0"),
         {0, 0, 0}},
        {"the dimension moved", dimension,
         WithBlocks(Edited(named(kDimension46, "*D1", "*D3"), {{" 11 50.0", " 11 55.0"}}), "*D3", "*D4"), {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // Only the new drawing gets other handles, so the pairing cannot fall back on handles that
        // happen to agree.
        const std::string renumbered = RenumberedDxf(DxfFromPairs(Drawing(c.newParts)));
        EXPECT_EQ(CompareFiles(DxfFromPairs(Drawing(c.oldParts)), renumbered, kPairByGeometry), c.counts) << c.name;
    }
    // By handle the renumbered drawing shares no entity with the old one.
    EXPECT_EQ(CompareFiles(DxfFromPairs(Drawing(reference)), RenumberedDxf(DxfFromPairs(Drawing(cases[0].newParts))),
                           kPairByHandle),
              (Counts{0, 1, 1}));
}

// Paired by geometry, a pointer to a table record compares by the record's name, in any case.
TEST_F(TableNames, PairedByGeometryAPointerToARecordComparesByItsNameInAnyCase)
{
    // An entity of a type the host keeps whole, pointing at the layer NOTES (12).
    const std::string pointing = Edited(kMesh4D, {{" 71 2\n", " 71 2\n340 12\n"}});
    // Kept as unconverted pairs, because each case renames the layer in this text before the
    // handles are changed.
    const std::string old = Drawing(Plain(pointing));
    struct Case {
        const char* name;
        std::string renamed;
        Counts counts;
    };
    const std::vector<Case> cases = {
        {"the same name", "NOTES", {0, 0, 0}},
        {"in small letters", "Notes", {0, 0, 0}},
        {"another name", "REMARKS", {1, 0, 0}},
    };
    for (const Case& c : cases) {
        // The edit reaches the layer's own record (group 2) and leaves the mesh's pointer alone.
        // Renumbering then changes the handles, so the record's name is what is left to compare
        // the pointer by.
        const std::string renumbered = RenumberedDxf(DxfFromPairs(Edited(old, {{"  2 NOTES\n", "  2 " + c.renamed + "\n"}})));
        EXPECT_EQ(CompareFiles(DxfFromPairs(old), renumbered, kPairByGeometry), c.counts) << c.name;
    }
}

// The example drawing written by two releases: nine dimensions whose blocks only the writers
// numbered apart are no changes, and one pointed at another dimension's block is.
TEST_F(TableNames, TwoReleasesOfARealDrawingDifferInNoRenumberedDimension)
{
    if (!std::filesystem::is_directory(SharedDrawings())) GTEST_SKIP() << "no shared drawings";
    const std::string older = SharedDrawings() + "/libredwg/example_2000.dxf";
    const std::string newer = ReadBytes(SharedDrawings() + "/libredwg/example_2018.dxf");
    // The dimensions looked for in the result; what else the two releases differ in is not judged
    // here.
    const std::vector<std::string> renumbered = {"37E", "420", "430", "43B", "453", "467", "47F", "497", "4AF"};
    // In the 2018 file the dimension 37E names *D4 (record 380) and 420 names *D6 (record 421).
    const size_t dimension = newer.find("DIMENSION\r\n  5\r\n37E\r\n");
    const std::string named = "\n  2\r\n*D4\r\n";
    // Searched from the start of dimension 37E, so this is its own block name and not an earlier
    // *D4. If the dimension is not found, this search finds nothing either, and the assertions
    // below stop the test before replace could throw on a bad position.
    const size_t name = newer.find(named, dimension);
    ASSERT_NE(dimension, std::string::npos);
    ASSERT_NE(name, std::string::npos);
    std::string repointed = newer;
    repointed.replace(name, named.size(), "\n  2\r\n*D6\r\n");

    // The first pass shows that renumbering alone reports none of the nine; the second, that a
    // dimension pointed at another block is still reported.
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "37E names another block" : "as written");
        WriteBytes(dir.File("new.dxf"), edited ? repointed : newer);
        // The returned counts cover the whole drawing and are left unused; the rows of the result
        // file are read instead. Both files are read in full before CompareFiles writes new.dxf
        // again.
        CompareFiles(ReadBytes(older), ReadBytes(dir.File("new.dxf")), kPairByHandle);
        std::vector<std::string> modified;
        for (const ResultRow& row : ReadResultSection(RESULT_SECTION_DIFF, ResultPath().c_str())) {
            if (std::find(renumbered.begin(), renumbered.end(), U(row.handle)) != renumbered.end()) modified.push_back(U(row.handle));
        }
        EXPECT_EQ(modified, edited ? std::vector<std::string>{"37E"} : std::vector<std::string>{});
    }
}

}  // namespace
