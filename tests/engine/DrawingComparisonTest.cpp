// The comparison of two drawings: the entries and counts it leaves in the result file and the
// colours it leaves in both drawings, on small drawings made by textual edits of one plan, and on
// the real drawings of the shared folder.
#include "engine/DrawingComparison.h"

#include "EngineFixtures.h"
#include "NestedBlocks.h"

#include "engine/EntityComparison.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

// One of each thing the pass treats apart: lines (4C on the layer that is off), a circle with a
// colour of its own, a text, an attributed door, a dimension, a polyline, a trace and a type the
// catalogue has no row for.
const std::string kPlan = kLine40 + kCircle41 + kText42 + kDoor43 + kDimension46 + kPolyline47 + kTrace4B +
                          kLine4C + kMesh4D;

// An edit of the plan that replaces one entity by its edited self.
std::pair<std::string, std::string> Change(const std::string& entity,
                                           const std::vector<std::pair<std::string, std::string>>& edits)
{
    return {entity, Edited(entity, edits)};
}

std::pair<std::string, std::string> Remove(const std::string& entity)
{
    return {entity, ""};
}

// Entities after the last one of the plan.
std::pair<std::string, std::string> Append(const std::string& entities)
{
    return {kMesh4D, kMesh4D + entities};
}

std::string AddedLine(const std::string& handle)
{
    return "\n  0 LINE\n  5 " + handle + "\n330 1F\n100 AcDbEntity\n  8 0\n100 AcDbLine\n 10 5.0\n 20 5.0\n 30 0.0\n"
           " 11 6.0\n 21 6.0\n 31 0.0\n";
}

const std::string kAddedTrace4E = Edited(kTrace4B, {{"  5 4B", "  5 4E"}});

const std::string kNoEntries = "[COUNT]\nDIFF=0\nDELETE=0\nADD=0\n";

enum Side { kOld, kNew, kBoth };

struct ColourCheck {
    Side side;
    uint64_t handle;
    int colour;
};

class DrawingComparison : public EngineTest {
protected:
    void Compare(const std::string& oldPairs, const std::string& newPairs,
                 const EnabledTypeSet& types = BuildEnabledTypeSet())
    {
        oldDb = Load("old.dxf", oldPairs);
        newDb = Load("new.dxf", newPairs);
        ASSERT_TRUE(oldDb && newDb);
        CompareDrawings(oldDb.get(), newDb.get(), types, ResultPath().c_str());
    }

    // A case of a table starts with no result file.
    void ForgetResult()
    {
        std::error_code ignored;
        std::filesystem::remove(dir.File("cmp.txt"), ignored);
    }

    void ExpectColours(const std::vector<ColourCheck>& checks)
    {
        for (const ColourCheck& check : checks) {
            if (check.side != kNew) {
                EXPECT_EQ(ColourOf(*oldDb, check.handle), check.colour) << "old " << std::hex << check.handle;
            }
            if (check.side != kOld) {
                EXPECT_EQ(ColourOf(*newDb, check.handle), check.colour) << "new " << std::hex << check.handle;
            }
        }
    }

    std::unique_ptr<AcDbDatabase> oldDb, newDb;
};

typedef std::vector<std::string> Strings;

TEST_F(DrawingComparison, APlanComparedWithItselfHasOnlyCountsAndIsGrey)
{
    Compare(Drawing(kPlan), Drawing(kPlan));
    EXPECT_EQ(ResultText(), kNoEntries);
    EXPECT_EQ(Entries(RESULT_SECTION_DIFF), Strings{});
    ExpectColours({
        {kBoth, 0x40, 252}, {kBoth, 0x41, 252}, {kBoth, 0x42, 252}, {kBoth, 0x4B, 252}, {kBoth, 0x4C, 252},
        {kBoth, 0x4D, 252},
        // The polyline with its vertices and end.
        {kBoth, 0x47, 252}, {kBoth, 0x48, 252}, {kBoth, 0x49, 252}, {kBoth, 0x4A, 252},
        // The door and its attribute grey, its own colour 4 gone; its block's entities by block.
        {kBoth, 0x43, 252}, {kBoth, 0x44, 252}, {kBoth, 0x32, AcDb::kColorByBlock}, {kBoth, 0x33, AcDb::kColorByBlock},
        // The dimension through its overrides.
        {kBoth, 0x46, AcDb::kColorByLayer},
    });
    for (AcDbDatabase* db : {oldDb.get(), newDb.get()}) {
        EXPECT_EQ(DimensionOverrides(*db, 0x46), (std::vector<int>{252, 252, 252}));
        for (const LayerState& layer : Layers(*db)) {
            EXPECT_EQ(layer.colour, 252) << layer.name;
            EXPECT_EQ(layer.off, layer.name == "WALLS") << layer.name;
        }
        EXPECT_EQ(Layers(*db).size(), 3u);
    }
}

TEST_F(DrawingComparison, EntriesAreNumberedPerCategoryInWalkOrder)
{
    const std::string changed = Edited(Drawing(kPlan), {
        Change(kLine40, {{" 11 100.0", " 11 120.0"}}),
        Remove(kCircle41),
        Change(kText42, {{"  1 Plan", "  1 Plans"}}),
        Remove(kLine4C),
        Append(AddedText("50", "one") + AddedText("51", "two")),
    });
    Compare(Drawing(kPlan), changed);

    // A modified line met before a deleted circle: DIFF first, then DELETE, each from 0.
    EXPECT_EQ(ResultText(),
              "[DIFF]\n"
              "0=40_LINE\n"
              "1=42_TEXT\n"
              "[DELETE]\n"
              "0=41_CIRCLE\n"
              "1=4C_LINE\n"
              "[ADD]\n"
              "0=50_TEXT\n"
              "1=51_TEXT\n"
              "[COUNT]\n"
              "DIFF=2\n"
              "DELETE=2\n"
              "ADD=2\n");
    EXPECT_EQ(Entries(RESULT_SECTION_DIFF), (Strings{"40_LINE", "42_TEXT"}));
    EXPECT_EQ(Entries(RESULT_SECTION_DELETE), (Strings{"41_CIRCLE", "4C_LINE"}));
    EXPECT_EQ(Entries(RESULT_SECTION_ADD), (Strings{"50_TEXT", "51_TEXT"}));
    ExpectColours({
        {kBoth, 0x40, 2}, {kBoth, 0x42, 2}, {kOld, 0x41, 1}, {kOld, 0x4C, 1}, {kNew, 0x50, 3}, {kNew, 0x51, 3},
        {kBoth, 0x4D, 252}, {kBoth, 0x47, 252}, {kBoth, 0x44, 252},
    });
}

TEST_F(DrawingComparison, StatusColoursComeFromTheSettings)
{
    Setting(SETTING_COLORDELETE, 5);
    Setting(SETTING_COLORMODIFY, 6);
    Setting(SETTING_COLORADD, 4);
    // The same handle names a line in the old drawing and a circle in the new one.
    const std::string circle4C = Edited(kCircle41, {{"  5 41", "  5 4C"}});
    const std::string changed = Edited(Drawing(kPlan), {
        Change(kLine40, {{" 10 0.0", " 10 1.0"}}),
        Remove(kCircle41),
        {kLine4C, circle4C},
        Append(AddedText("50", "one")),
    });
    Compare(Drawing(kPlan), changed);
    EXPECT_EQ(Entries(RESULT_SECTION_DIFF), (Strings{"40_LINE", "4C_LINE"}));
    EXPECT_EQ(Entries(RESULT_SECTION_DELETE), (Strings{"41_CIRCLE"}));
    EXPECT_EQ(Entries(RESULT_SECTION_ADD), (Strings{"50_TEXT"}));
    ExpectColours({{kBoth, 0x40, 6}, {kBoth, 0x4C, 6}, {kOld, 0x41, 5}, {kNew, 0x50, 4}, {kBoth, 0x42, 252}});
}

// A status colour that is no colour of the palette (by block 0, by layer 256, a negative, a word, a
// number in another notation, nothing) would leave the status unseen: that status takes its default.
TEST_F(DrawingComparison, AStatusColourOutsideThePaletteTakesTheDefault)
{
    const std::string circle4C = Edited(kCircle41, {{"  5 41", "  5 4C"}});
    const std::string changed = Edited(Drawing(kPlan), {
        Change(kLine40, {{" 10 0.0", " 10 1.0"}}),
        Remove(kCircle41),
        {kLine4C, circle4C},
        Append(AddedText("50", "one")),
    });
    struct Case {
        const char* value;
        int deleted, modified, added;
    } cases[] = {
        {"red", 1, 2, 3},   {"", 1, 2, 3},       {"0", 1, 2, 3},     {"256", 1, 2, 3},     {"-5", 1, 2, 3},
        {"1e20", 1, 2, 3},  {"65537", 1, 2, 3},  {"4294967298", 1, 2, 3}, {"7 red", 1, 2, 3},
        // Still colours: the extremes of the palette, and blanks or a sign around a number.
        {"255", 255, 255, 255}, {"1", 1, 1, 1}, {" 9 ", 9, 9, 9}, {"+8", 8, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("colour \"") + c.value + "\"");
        ForgetResult();
        for (const TCHAR* key : {SETTING_COLORDELETE, SETTING_COLORMODIFY, SETTING_COLORADD}) {
            WriteSetting(key, T(c.value).c_str());
        }
        Compare(Drawing(kPlan), changed);
        EXPECT_EQ(Entries(RESULT_SECTION_DIFF), (Strings{"40_LINE", "4C_LINE"}));
        // 40 is compared and modified; 4C is modified because its class changed.
        ExpectColours({{kBoth, 0x40, c.modified}, {kBoth, 0x4C, c.modified}, {kOld, 0x41, c.deleted},
                       {kNew, 0x50, c.added}, {kBoth, 0x42, 252}});
    }
}

TEST_F(DrawingComparison, DisabledTypesAreGreyAndNeverRecorded)
{
    for (int i = 0; i < kEntityTypeRowCount; ++i) {
        if (EntityTypeTable()[i].typeCode == kTypeLine) EntityTypeTable()[i].enabled = 0;
    }
    const std::string changed = Edited(Drawing(kPlan), {
        Change(kLine40, {{" 11 100.0", " 11 120.0"}}),
        Change(kCircle41, {{" 40 10.0", " 40 12.0"}}),
        Remove(kLine4C),
        Append(AddedLine("50")),
    });
    Compare(Drawing(kPlan), changed, BuildEnabledTypeSet());
    // Lines differ, go and come, and nothing shows; the circle still does.
    EXPECT_EQ(Entries(RESULT_SECTION_DIFF), (Strings{"41_CIRCLE"}));
    EXPECT_EQ(Entries(RESULT_SECTION_DELETE), Strings{});
    EXPECT_EQ(Entries(RESULT_SECTION_ADD), Strings{});
    ExpectColours({{kBoth, 0x40, 252}, {kOld, 0x4C, 252}, {kNew, 0x50, 252}, {kBoth, 0x41, 2}});
}

TEST_F(DrawingComparison, TracesAndUnknownTypesAreGreyUnlessTheTypeSetIsEmpty)
{
    const std::string changed = Edited(Drawing(kPlan), {
        Change(kTrace4B, {{" 11 1.0", " 11 2.0"}}),
        {kMesh4D, Edited(kMesh4D, {{" 71 2", " 71 3"}}) + kAddedTrace4E},
    });
    struct Case {
        const char* name;
        EnabledTypeSet types;
        Strings diff, add;
        int traceColour, addedTraceColour, meshColour;
    } cases[] = {
        // Every selectable type: traces have no row and "UNKOWN" is no choice, so neither is compared.
        {"every selectable type", BuildEnabledTypeSet(), {}, {}, 252, 252, 252},
        // No restriction at all: both take part, under the name of the row for unknown types.
        {"empty set", {}, {"4B_UNKOWN", "4D_UNKOWN"}, {"4E_UNKOWN"}, 2, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetResult();
        Compare(Drawing(kPlan), changed, c.types);
        EXPECT_EQ(Entries(RESULT_SECTION_DIFF), c.diff);
        EXPECT_EQ(Entries(RESULT_SECTION_DELETE), Strings{});
        EXPECT_EQ(Entries(RESULT_SECTION_ADD), c.add);
        ExpectColours({{kBoth, 0x4B, c.traceColour}, {kNew, 0x4E, c.addedTraceColour}, {kBoth, 0x4D, c.meshColour}});
    }
}

TEST_F(DrawingComparison, AHandleWithoutAnEntityCounterpartIsDeletedAndPaperSpaceCounterpartsAreMarked)
{
    const std::string line60 = AddedLine("60");
    const std::string layer60 = "  0 LAYER\n  5 60\n330 2\n100 AcDbSymbolTableRecord\n100 AcDbLayerTableRecord\n"
                                "  2 SPARE\n 70 0\n 62 7\n  6 Continuous\n";
    // Line 40 moves to paper space; 60 is a layer in the new drawing.
    const DrawingParts before{kLine40 + kCircle41 + line60, "", "", ""};
    const DrawingParts after{Edited(before.entities,
                                    {Change(kLine40, {{"330 1F\n100 AcDbEntity\n", "330 1B\n100 AcDbEntity\n 67 1\n"},
                                                      {" 11 100.0", " 11 90.0"}}),
                                     Remove(line60)}),
                             layer60, "", ""};
    Compare(Drawing(before), Drawing(after));
    EXPECT_EQ(Entries(RESULT_SECTION_DIFF), (Strings{"40_LINE"}));
    EXPECT_EQ(Entries(RESULT_SECTION_DELETE), (Strings{"60_LINE"}));
    // The second walk sees model space only: the paper-space line is no addition.
    EXPECT_EQ(Entries(RESULT_SECTION_ADD), Strings{});
    ExpectColours({{kBoth, 0x40, 2}, {kOld, 0x60, 1}, {kBoth, 0x41, 252}});
}

// Whichever reference is walked last, each shows its own status: the shared block's entities are
// by block and the references carry the colours.
TEST_F(DrawingComparison, EachReferenceToASharedBlockShowsItsOwnStatus)
{
    auto door = [](const std::string& handle, const std::string& x) {
        return "\n  0 INSERT\n  5 " + handle + "\n330 1F\n100 AcDbEntity\n  8 0\n100 AcDbBlockReference\n  2 DOOR\n"
               " 10 " + x + "\n 20 0.0\n 30 0.0\n";
    };
    const std::string doors = door("60", "10.0") + door("61", "20.0");
    struct Case {
        const char* name;
        bool firstMoved, secondMoved;
        Strings diff;
        int firstColour, secondColour;
    } cases[] = {
        {"neither moved", false, false, {}, 252, 252},
        {"first moved", true, false, {"60_INSERT"}, 2, 252},
        {"second moved", false, true, {"61_INSERT"}, 252, 2},
        {"both moved", true, true, {"60_INSERT", "61_INSERT"}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetResult();
        std::vector<std::pair<std::string, std::string>> edits;
        if (c.firstMoved) edits.push_back({door("60", "10.0"), door("60", "11.0")});
        if (c.secondMoved) edits.push_back({door("61", "20.0"), door("61", "21.0")});
        Compare(Drawing(doors), Drawing(Edited(doors, edits)));
        EXPECT_EQ(Entries(RESULT_SECTION_DIFF), c.diff);
        ExpectColours({{kBoth, 0x32, AcDb::kColorByBlock}, {kBoth, 0x33, AcDb::kColorByBlock},
                       {kBoth, 0x60, c.firstColour}, {kBoth, 0x61, c.secondColour}});
    }
}

// SELF holds a line and a reference to itself; LOOPA and LOOPB hold a reference to each other.
const std::string kLoopRecords = R"(
  0 BLOCK_RECORD
  5 80
330 1
100 AcDbSymbolTableRecord
100 AcDbBlockTableRecord
  2 SELF
  0 BLOCK_RECORD
  5 85
330 1
100 AcDbSymbolTableRecord
100 AcDbBlockTableRecord
  2 LOOPA
  0 BLOCK_RECORD
  5 8A
330 1
100 AcDbSymbolTableRecord
100 AcDbBlockTableRecord
  2 LOOPB
)";

std::string LoopBlock(const std::string& name, const std::string& record, const std::string& begin,
                      const std::string& reference, const std::string& referenced, const std::string& line,
                      const std::string& end)
{
    const std::string owner = "330 " + record + "\n100 AcDbEntity\n  8 0\n";
    return "  0 BLOCK\n  5 " + begin + "\n" + owner + "100 AcDbBlockBegin\n  2 " + name +
           "\n 70 0\n 10 0.0\n 20 0.0\n 30 0.0\n  3 " + name + "\n" +
           "  0 INSERT\n  5 " + reference + "\n" + owner + "100 AcDbBlockReference\n  2 " + referenced +
           "\n 10 1.0\n 20 1.0\n 30 0.0\n" +
           "  0 LINE\n  5 " + line + "\n" + owner +
           "100 AcDbLine\n 10 0.0\n 20 0.0\n 30 0.0\n 11 1.0\n 21 0.0\n 31 0.0\n" +
           "  0 ENDBLK\n  5 " + end + "\n" + owner + "100 AcDbBlockEnd\n";
}

TEST_F(DrawingComparison, ABlockThatContainsItselfIsRecolouredAndTheWalkEnds)
{
    const std::string blocks = LoopBlock("SELF", "80", "81", "83", "SELF", "82", "84") +
                               LoopBlock("LOOPA", "85", "86", "87", "LOOPB", "88", "89") +
                               LoopBlock("LOOPB", "8A", "8B", "8C", "LOOPA", "8D", "8E");
    const std::string references =
        "\n  0 INSERT\n  5 60\n330 1F\n100 AcDbEntity\n  8 0\n100 AcDbBlockReference\n  2 SELF\n 10 0.0\n 20 0.0\n"
        " 30 0.0\n  0 INSERT\n  5 61\n330 1F\n100 AcDbEntity\n  8 0\n100 AcDbBlockReference\n  2 LOOPA\n 10 5.0\n"
        " 20 0.0\n 30 0.0\n";
    const std::string moved = Edited(references, {{" 10 0.0\n 20 0.0", " 10 3.0\n 20 0.0"}, {" 10 5.0", " 10 7.0"}});
    Compare(Drawing({references, "", kLoopRecords, blocks}), Drawing({moved, "", kLoopRecords, blocks}));
    EXPECT_EQ(Entries(RESULT_SECTION_DIFF), (Strings{"60_INSERT", "61_INSERT"}));
    // Every entity of the three definitions, nested references included, shows by block.
    ExpectColours({{kBoth, 0x82, 0}, {kBoth, 0x83, 0}, {kBoth, 0x87, 0}, {kBoth, 0x88, 0}, {kBoth, 0x8C, 0},
                   {kBoth, 0x8D, 0}, {kBoth, 0x60, 2}, {kBoth, 0x61, 2}});
}

// Nested definitions as deep, and with as many paths through them, as a file allows: the walk of
// the definitions neither grows the stack with the depth nor goes down a shared definition once
// per path, and every entity of every definition still shows by block.
TEST_F(DrawingComparison, DeepAndWidelySharedNestedBlocksAreRecolouredWhole)
{
    struct Case {
        const char* name;
        int levels, insertsPerBlock;
    } cases[] = {
        {"a chain of 100,000 definitions", 100000, 1},
        {"30 levels that each insert the next twice", 30, 2},
        {"12 levels that each insert the next three times", 12, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetResult();
        NestedBlocks shape;
        shape.levels = c.levels;
        shape.insertsPerBlock = c.insertsPerBlock;
        WriteBytes(dir.File("old.dxf"), NestedBlocksDxf(shape));
        // In the new drawing the top reference is gone (deleted) ...
        shape.topReference = false;
        WriteBytes(dir.File("new.dxf"), NestedBlocksDxf(shape));
        oldDb = LoadDrawing(dir.File("old.dxf"));
        newDb = LoadDrawing(dir.File("new.dxf"));
        ASSERT_TRUE(oldDb && newDb);
        CompareDrawings(oldDb.get(), newDb.get(), BuildEnabledTypeSet(), ResultPath().c_str());
        EXPECT_EQ(Entries(RESULT_SECTION_DELETE), (Strings{"21_INSERT"}));
        std::vector<ColourCheck> checks = {{kBoth, kNestedModelLine, 252}, {kOld, kNestedTopReference, 1}};
        for (int level = 0; level < c.levels; ++level) {
            checks.push_back({kOld, BlockLineHandle(level), AcDb::kColorByBlock});
            if (level + 1 == c.levels) continue;
            for (int copy = 0; copy < c.insertsPerBlock; ++copy) {
                checks.push_back({kOld, BlockInsertHandle(level, copy), AcDb::kColorByBlock});
            }
        }
        // ... and its definitions, which no one recoloured there, keep their colours.
        checks.push_back({kNew, BlockLineHandle(0), AcDb::kColorByLayer});
        checks.push_back({kNew, BlockLineHandle(c.levels - 1), AcDb::kColorByLayer});
        for (const ColourCheck& check : checks) {
            const int colour = ColourOf(check.side == kNew ? *newDb : *oldDb, check.handle);
            if (colour != check.colour) {
                ADD_FAILURE() << std::hex << check.handle << " has colour " << std::dec << colour << ", not " << check.colour;
                break;
            }
        }
    }
}

// A definition reached along several paths in one recolouring is shown by block like any other; a
// later recolouring of the reference changes the reference alone. Given the definitions walked
// already, a recolouring passes over them; the set fills with those it walks.
TEST_F(DrawingComparison, ADefinitionReachedAlongSeveralPathsIsShownByBlockLikeAnyOther)
{
    NestedBlocks shape;
    shape.levels = 4;
    shape.insertsPerBlock = 2;
    WriteBytes(dir.File("shared.dxf"), NestedBlocksDxf(shape));
    oldDb = LoadDrawing(dir.File("shared.dxf"));
    ASSERT_TRUE(oldDb);
    {
        HeldEntity top(*oldDb, kNestedTopReference);
        RecolourEntity(top.get(), 5);
    }
    for (int level = 0; level < 4; ++level) EXPECT_EQ(ColourOf(*oldDb, BlockLineHandle(level)), 0) << level;
    EXPECT_EQ(ColourOf(*oldDb, BlockInsertHandle(2, 1)), 0);
    EXPECT_EQ(ColourOf(*oldDb, kNestedTopReference), 5);
    {
        HeldEntity top(*oldDb, kNestedTopReference);
        RecolourEntity(top.get(), 6);
    }
    for (int level = 0; level < 4; ++level) EXPECT_EQ(ColourOf(*oldDb, BlockLineHandle(level)), 0) << level;
    EXPECT_EQ(ColourOf(*oldDb, kNestedTopReference), 6);

    // A fresh load: B1 counts as walked, so only B0 is, and the set then names all four.
    oldDb = LoadDrawing(dir.File("shared.dxf"));
    ASSERT_TRUE(oldDb);
    const auto record = [&](const char* name) {
        AcDbBlockTable* table = nullptr;
        AcDbObjectId id;
        if (oldDb->getSymbolTable(table, AcDb::kForRead) != Acad::eOk) return id;
        table->getAt(T(name).c_str(), id);
        table->close();
        return id;
    };
    BlockDefinitionSet walked = {record("B1")};
    ASSERT_FALSE(walked.begin()->isNull());
    {
        HeldEntity top(*oldDb, kNestedTopReference);
        RecolourEntity(top.get(), 5, &walked);
    }
    EXPECT_EQ(ColourOf(*oldDb, BlockLineHandle(0)), 0);
    EXPECT_EQ(ColourOf(*oldDb, BlockInsertHandle(0, 1)), 0);
    for (int level = 1; level < 4; ++level) EXPECT_EQ(ColourOf(*oldDb, BlockLineHandle(level)), AcDb::kColorByLayer) << level;
    EXPECT_EQ(walked, (BlockDefinitionSet{record("B0"), record("B1")}));
}

TEST_F(DrawingComparison, WhatCannotBeOpenedIsPassedOverAndTheRestIsRecoloured)
{
    oldDb = Load("plan.dxf", Drawing(kDoor60));
    ASSERT_TRUE(oldDb);
    const AcDbObjectId doorRecord = IdOf(*oldDb, 0x30);
    {
        // The block's first entity is open elsewhere: the walk passes over it and goes on.
        HeldEntity blocker(*oldDb, 0x32, AcDb::kForRead);
        AcDbBlockTableRecord* record = nullptr;
        ASSERT_EQ(acdbOpenObject(record, doorRecord, AcDb::kForRead), Acad::eOk);
        RecolourBlockDefinition(record, 6);
        // It closed the record it was given.
        AcDbBlockTableRecord* again = nullptr;
        ASSERT_EQ(acdbOpenObject(again, doorRecord, AcDb::kForWrite), Acad::eOk);
        again->close();
    }
    EXPECT_EQ(ColourOf(*oldDb, 0x32), AcDb::kColorByLayer);
    EXPECT_EQ(ColourOf(*oldDb, 0x33), 6);

    {
        // The first attribute is open elsewhere and keeps its colour; the second and the
        // reference take it, the block shows by block.
        HeldEntity blocker(*oldDb, 0x61, AcDb::kForRead);
        HeldEntity door(*oldDb, 0x60);
        RecolourEntity(door.get(), 3);
    }
    EXPECT_EQ(ColourOf(*oldDb, 0x61), AcDb::kColorByLayer);
    EXPECT_EQ(ColourOf(*oldDb, 0x62), 3);
    EXPECT_EQ(ColourOf(*oldDb, 0x32), AcDb::kColorByBlock);
    EXPECT_EQ(ColourOf(*oldDb, 0x33), AcDb::kColorByBlock);
    EXPECT_EQ(ColourOf(*oldDb, 0x60), 3);

    {
        // An erased first attribute is passed over too.
        HeldEntity first(*oldDb, 0x61);
        ASSERT_EQ(first.get()->erase(), Acad::eOk);
    }
    {
        HeldEntity door(*oldDb, 0x60);
        RecolourEntity(door.get(), 5);
    }
    EXPECT_EQ(ColourOf(*oldDb, 0x62), 5);

    {
        // The first layer is open elsewhere and keeps its colour.
        AcDbLayerTableRecord* zero = nullptr;
        ASSERT_EQ(acdbOpenObject(zero, IdOf(*oldDb, 0x10), AcDb::kForRead), Acad::eOk);
        AcCmColor grey;
        grey.setColorIndex(252);
        RecolourLayers(oldDb.get(), grey);
        zero->close();
    }
    std::vector<int> colours;
    for (const LayerState& layer : Layers(*oldDb)) colours.push_back(layer.colour);
    EXPECT_EQ(colours, (std::vector<int>{7, 252, 252}));
}

TEST_F(DrawingComparison, ADimensionShowsItsStatusThroughItsOverridesAndKeepsItsColour)
{
    const std::string ownColour = Edited(kDimension46, {{"  8 0\n", "  8 0\n 62 5\n"}});
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        std::vector<int> oldOverrides, newOverrides;
    } cases[] = {
        {"unchanged", {}, {252, 252, 252}, {252, 252, 252}},
        {"moved", {{" 14 100.0", " 14 110.0"}}, {2, 2, 2}, {2, 2, 2}},
        {"deleted", {{ownColour, ""}}, {1, 1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetResult();
        Compare(Drawing(ownColour), Drawing(Edited(ownColour, c.edits)));
        EXPECT_EQ(DimensionOverrides(*oldDb, 0x46), c.oldOverrides);
        EXPECT_EQ(ColourOf(*oldDb, 0x46), 5);
        if (c.newOverrides.empty()) continue;
        EXPECT_EQ(DimensionOverrides(*newDb, 0x46), c.newOverrides);
        EXPECT_EQ(ColourOf(*newDb, 0x46), 5);
    }
}

TEST_F(DrawingComparison, AnAttributedInsertShowsItsStatusItselfAndThroughItsAttributes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits;
        Strings diff;
        int colour;
    } cases[] = {
        {"unchanged", {}, {}, 252},
        {"attribute changed", {{"  1 7\n", "  1 8\n"}}, {"43_INSERT"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetResult();
        Compare(Drawing(kDoor43), Drawing(Edited(kDoor43, c.edits)));
        EXPECT_EQ(Entries(RESULT_SECTION_DIFF), c.diff);
        ExpectColours({{kBoth, 0x44, c.colour}, {kBoth, 0x43, c.colour}, {kBoth, 0x32, AcDb::kColorByBlock},
                       {kBoth, 0x33, AcDb::kColorByBlock}});
    }
}

TEST_F(DrawingComparison, AMissingResultFileReadsAsEmpty)
{
    const TString absent = T(dir.File("absent/cmp.txt"));
    for (const TCHAR* section : {RESULT_SECTION_DIFF, RESULT_SECTION_DELETE, RESULT_SECTION_ADD}) {
        EXPECT_TRUE(ReadResultSection(section, absent.c_str()).empty());
    }
    // A pass whose result file cannot be written still recolours, and leaves nothing to read.
    oldDb = Load("old.dxf", Drawing(kLine40));
    newDb = Load("new.dxf", Drawing(Edited(kLine40, {{" 11 100.0", " 11 120.0"}})));
    CompareDrawings(oldDb.get(), newDb.get(), BuildEnabledTypeSet(), absent.c_str());
    EXPECT_FALSE(std::filesystem::exists(dir.File("absent")));
    EXPECT_TRUE(ReadResultSection(RESULT_SECTION_DIFF, absent.c_str()).empty());
    EXPECT_EQ(ColourOf(*oldDb, 0x40), 2);
}

TEST_F(DrawingComparison, StaleEntriesOfAnEarlierRunAreNeverRead)
{
    Compare(Drawing(kPlan), Edited(Drawing(kPlan), {
                                Change(kLine40, {{" 11 100.0", " 11 120.0"}}),
                                Remove(kCircle41),
                                Change(kText42, {{"  1 Plan", "  1 Plans"}}),
                                Change(kLine4C, {{" 11 100.0", " 11 120.0"}}),
                                Append(AddedText("50", "one")),
                            }));
    ASSERT_EQ(Entries(RESULT_SECTION_DIFF), (Strings{"40_LINE", "42_TEXT", "4C_LINE"}));

    // The same result file again, with one difference only.
    Compare(Drawing(kPlan), Edited(Drawing(kPlan), {Change(kCircle41, {{" 40 10.0", " 40 12.0"}})}));
    EXPECT_EQ(ResultText(),
              "[DIFF]\n"
              "0=41_CIRCLE\n"
              "1=42_TEXT\n"
              "2=4C_LINE\n"
              "[DELETE]\n"
              "0=41_CIRCLE\n"
              "[ADD]\n"
              "0=50_TEXT\n"
              "[COUNT]\n"
              "DIFF=1\n"
              "DELETE=0\n"
              "ADD=0\n");
    EXPECT_EQ(Entries(RESULT_SECTION_DIFF), (Strings{"41_CIRCLE"}));
    EXPECT_EQ(Entries(RESULT_SECTION_DELETE), Strings{});
    EXPECT_EQ(Entries(RESULT_SECTION_ADD), Strings{});
}

TEST_F(DrawingComparison, MissingDatabasesLeaveEverythingAlone)
{
    oldDb = Load("old.dxf", Drawing(kLine40));
    CompareDrawings(oldDb.get(), nullptr, BuildEnabledTypeSet(), ResultPath().c_str());
    CompareDrawings(nullptr, oldDb.get(), BuildEnabledTypeSet(), ResultPath().c_str());
    EXPECT_FALSE(std::filesystem::exists(dir.File("cmp.txt")));
    EXPECT_EQ(Layers(*oldDb).front().colour, 7);
}

// ---- CompareWithCounterpart ------------------------------------------------------------------------

TEST_F(DrawingComparison, TheCounterpartIsFoundByHandleAndMarked)
{
    Setting(SETTING_COLORMODIFY, 6);
    const std::string circle40 = Edited(kCircle41, {{"  5 41", "  5 40"}});
    const std::string layer40 = "  0 LAYER\n  5 40\n330 2\n100 AcDbSymbolTableRecord\n100 AcDbLayerTableRecord\n"
                                "  2 SPARE\n 70 0\n 62 7\n  6 Continuous\n";
    struct Case {
        const char* name;
        std::string newEntities, newLayers;
        bool eraseCounterpart;
        int expected;
        int counterpartColour;  // -1: there is none to look at
    } cases[] = {
        {"the same", kLine40, "", false, kCompareEqual, 252},
        {"moved", Edited(kLine40, {{" 10 0.0", " 10 2.0"}}), "", false, kCompareModified, 6},
        {"another class", circle40, "", false, kCompareModified, 6},
        {"no object with the handle", "", "", false, kCompareDeleted, -1},
        {"erased", kLine40, "", true, kCompareDeleted, -1},
        {"a layer with the handle", "", layer40, false, kCompareDeleted, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oldDb = Load("old.dxf", Drawing(kLine40));
        newDb = Load("new.dxf", Drawing({c.newEntities, c.newLayers, "", ""}));
        ASSERT_TRUE(oldDb && newDb);
        if (c.eraseCounterpart) {
            HeldEntity counterpart(*newDb, 0x40);
            ASSERT_EQ(counterpart.get()->erase(), Acad::eOk);
        }
        {
            HeldEntity entity(*oldDb, 0x40);
            const AcDbObjectId id = entity.get()->objectId();
            EXPECT_EQ(CompareWithCounterpart(entity.ref(), AcDbHandle(0x40), kTypeLine, newDb.get()), c.expected);
            ASSERT_NE(entity.get(), nullptr);
            EXPECT_TRUE(entity.get()->isWriteEnabled());
            EXPECT_EQ(entity.get()->objectId(), id);
        }
        // Only the counterpart is marked here, and it was closed again.
        EXPECT_EQ(ColourOf(*oldDb, 0x40), AcDb::kColorByLayer);
        if (c.counterpartColour < 0) continue;
        EXPECT_EQ(ColourOf(*newDb, 0x40), c.counterpartColour);
        HeldEntity reopened(*newDb, 0x40);
        EXPECT_NE(reopened.get(), nullptr);
    }

    // Without an entity, a handle or a new drawing there is nothing to compare.
    oldDb = Load("old.dxf", Drawing(kLine40));
    newDb = Load("new.dxf", Drawing(kLine40));
    HeldEntity entity(*oldDb, 0x40);
    AcDbEntity* missing = nullptr;
    EXPECT_EQ(CompareWithCounterpart(missing, AcDbHandle(0x40), kTypeLine, newDb.get()), kCompareNotComparable);
    EXPECT_EQ(CompareWithCounterpart(entity.ref(), AcDbHandle(), kTypeLine, newDb.get()), kCompareNotComparable);
    EXPECT_EQ(CompareWithCounterpart(entity.ref(), AcDbHandle(0x40), kTypeLine, nullptr), kCompareNotComparable);
    EXPECT_NE(entity.get(), nullptr);
}

TEST_F(DrawingComparison, AddedAndDeletedEntitiesAreFoundWhateverTheHandleOrderOfTheModelSpace)
{
    // The old drawing's handles, gathered in its walk, are looked up in the new drawing's walk;
    // the files need not give their entities in handle order.
    struct Case {
        const char* name;
        std::vector<std::string> oldHandles, newHandles;
        Strings deleted, added;
    } cases[] = {
        {"ascending", {"58", "5A", "60", "70"}, {"58", "59", "60", "61", "70"}, {"5A_LINE"}, {"59_LINE", "61_LINE"}},
        {"descending", {"70", "60", "5A", "58"}, {"61", "60", "59", "58"}, {"70_LINE", "5A_LINE"}, {"61_LINE", "59_LINE"}},
        {"mixed", {"60", "58", "70", "5A"}, {"5A", "71", "58", "59"}, {"60_LINE", "70_LINE"}, {"71_LINE", "59_LINE"}},
        {"all new", {"60", "58"}, {"61", "59"}, {"60_LINE", "58_LINE"}, {"61_LINE", "59_LINE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetResult();
        std::string oldEntities, newEntities;
        for (const std::string& handle : c.oldHandles) oldEntities += AddedLine(handle);
        for (const std::string& handle : c.newHandles) newEntities += AddedLine(handle);
        Compare(Drawing(oldEntities), Drawing(newEntities));
        EXPECT_EQ(Entries(RESULT_SECTION_DIFF), Strings{});
        EXPECT_EQ(Entries(RESULT_SECTION_DELETE), c.deleted);
        EXPECT_EQ(Entries(RESULT_SECTION_ADD), c.added);
    }
}

// ---- Real drawings --------------------------------------------------------------------------------

std::string HandleText(uint64_t handle)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    return text;
}

// Every model-space entity shows grey the way the pass colours it: a block reference itself and
// through its attributes, a dimension through its overrides, anything else itself. And every layer
// is grey.
// Returns the places that are not, at most a few of them.
Strings NotGrey(AcDbDatabase& db, size_t& checked)
{
    Strings faults;
    size_t count = 0;
    auto fault = [&](const std::string& what, uint64_t handle, int colour) {
        if (++count <= 8) faults.push_back(what + " " + HandleText(handle) + " has colour " + std::to_string(colour));
    };
    for (const AcDbObjectId& id : ModelSpaceIds(db)) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) {
            fault("entity (cannot be opened)", id.handle().value(), -1);
            continue;
        }
        ++checked;
        if (AcDbBlockReference* reference = AcDbBlockReference::cast(entity)) {
            if (entity->colorIndex() != 252) fault(entity->isA()->nameUtf8(), id.handle().value(), entity->colorIndex());
            std::unique_ptr<AcDbObjectIterator> attributes(reference->attributeIterator());
            for (attributes->start(); !attributes->done(); attributes->step()) {
                const AcDbObjectId attribute = attributes->objectId();
                const int colour = ColourOf(db, attribute.handle().value());
                if (colour != 252) fault("attribute", attribute.handle().value(), colour);
            }
        } else if (AcDbDimension* dimension = AcDbDimension::cast(entity)) {
            for (const AcCmColor& colour : {dimension->dimclrd(), dimension->dimclre(), dimension->dimclrt()}) {
                if (colour.colorIndex() != 252) fault("dimension override", id.handle().value(), colour.colorIndex());
            }
        } else if (entity->colorIndex() != 252) {
            fault(entity->isA()->nameUtf8(), id.handle().value(), entity->colorIndex());
        }
        entity->close();
    }
    for (const LayerState& layer : Layers(db)) {
        if (layer.colour == 252) continue;
        faults.push_back("layer " + layer.name + " has colour " + std::to_string(layer.colour));
    }
    if (count > 8) faults.push_back("and " + std::to_string(count - 8) + " more");
    return faults;
}

TEST_F(DrawingComparison, EveryRealDrawingComparedWithItselfIsUnchangedAndGrey)
{
    const std::vector<std::string> files = SharedDxfFiles();
    if (files.empty()) GTEST_SKIP() << "no shared drawings";
    size_t checked = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Two separate loads: entity names of the two never meet.
        auto first = LoadDrawing(file);
        auto second = LoadDrawing(file);
        if (!first || !second) continue;
        ForgetResult();
        CompareDrawings(first.get(), second.get(), BuildEnabledTypeSet(), ResultPath().c_str());
        EXPECT_EQ(ResultText(), kNoEntries);
        EXPECT_EQ(NotGrey(*first, checked), Strings{}) << "first load";
        EXPECT_EQ(NotGrey(*second, checked), Strings{}) << "second load";
    }
    // The folder holds tens of thousands of model-space entities; a walk that saw none checked nothing.
    EXPECT_GT(checked, 10000u);
}

// The first line, circle and block reference with attributes of a drawing's model space, by
// exact class, and where they stand in it.
struct Targets {
    AcDbObjectId line, circle, insert, attribute;
    size_t linePosition = 0, insertPosition = 0;
    bool complete() const { return !line.isNull() && !circle.isNull() && !insert.isNull() && !attribute.isNull(); }
};

Targets FindTargets(AcDbDatabase& db)
{
    Targets targets;
    const std::vector<AcDbObjectId> ids = ModelSpaceIds(db);
    for (size_t i = 0; i < ids.size() && !targets.complete(); ++i) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, ids[i], AcDb::kForRead) != Acad::eOk) continue;
        AcRxClass* type = entity->isA();
        if (type == AcDbLine::desc() && targets.line.isNull()) {
            targets.line = ids[i];
            targets.linePosition = i;
        } else if (type == AcDbCircle::desc() && targets.circle.isNull()) {
            targets.circle = ids[i];
        } else if (type == AcDbBlockReference::desc() && targets.insert.isNull()) {
            std::unique_ptr<AcDbObjectIterator> attributes(AcDbBlockReference::cast(entity)->attributeIterator());
            attributes->start();
            if (!attributes->done()) {
                targets.insert = ids[i];
                targets.attribute = attributes->objectId();
                targets.insertPosition = i;
            }
        }
        entity->close();
    }
    return targets;
}

// The same objects in another load of the same file.
AcDbObjectId Same(AcDbDatabase& db, const AcDbObjectId& id)
{
    return IdOf(db, id.handle().value());
}

TEST_F(DrawingComparison, RealDrawingsEditedThroughTheDatabaseGiveExactlyTheEdits)
{
    // One drawing of each source folder that has such a drawing: different writers, same rules.
    int compared = 0;
    std::set<std::string> folders;
    for (const std::string& file : SharedDxfFiles()) {
        const std::string folder = std::filesystem::path(file).parent_path().string();
        if (folders.count(folder)) continue;
        auto original = LoadDrawing(file);
        if (!original || original->dxfRelease() < 1015) continue;
        const Targets targets = FindTargets(*original);
        if (!targets.complete()) continue;
        SCOPED_TRACE(file);
        folders.insert(folder);
        ++compared;
        auto edited = LoadDrawing(file);
        ASSERT_TRUE(edited);

        {
            AcDbEntity* entity = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(entity, Same(*edited, targets.line), AcDb::kForWrite), Acad::eOk);
            AcDbLine* line = AcDbLine::cast(entity);
            line->setStartPoint(line->startPoint() + AcGeVector3d(1.0, 0.0, 0.0));
            line->close();
        }
        {
            HeldEntity circle(*edited, targets.circle.handle().value());
            ASSERT_EQ(circle.get()->erase(), Acad::eOk);
        }
        {
            HeldEntity attribute(*edited, targets.attribute.handle().value());
            AcDbText* text = AcDbText::cast(attribute.get());
            ASSERT_NE(text, nullptr);
            ASSERT_EQ(text->setTextString((text->textString() + ACRX_T("+1")).c_str()), Acad::eOk);
        }
        uint64_t added = 0;
        {
            AcDbBlockTable* table = nullptr;
            ASSERT_EQ(edited->getSymbolTable(table, AcDb::kForRead), Acad::eOk);
            AcDbBlockTableRecord* space = nullptr;
            ASSERT_EQ(table->getAt(ACRX_T("*Model_Space"), space, AcDb::kForWrite), Acad::eOk);
            table->close();
            auto text = std::make_unique<AcDbText>(AcGePoint3d(1, 2, 0), ACRX_T("added"), AcDbObjectId::kNull, 2.5);
            AcDbObjectId id;
            ASSERT_EQ(space->appendAcDbEntity(id, text.get()), Acad::eOk);
            text.release()->close();
            space->close();
            added = id.handle().value();
        }

        ForgetResult();
        CompareDrawings(original.get(), edited.get(), BuildEnabledTypeSet(), ResultPath().c_str());
        const std::string line = HandleText(targets.line.handle().value()) + "_LINE";
        const std::string insert = HandleText(targets.insert.handle().value()) + "_INSERT";
        EXPECT_EQ(Entries(RESULT_SECTION_DIFF),
                  targets.linePosition < targets.insertPosition ? (Strings{line, insert}) : (Strings{insert, line}));
        EXPECT_EQ(Entries(RESULT_SECTION_DELETE), (Strings{HandleText(targets.circle.handle().value()) + "_CIRCLE"}));
        EXPECT_EQ(Entries(RESULT_SECTION_ADD), (Strings{HandleText(added) + "_TEXT"}));
        EXPECT_EQ(ColourOf(*original, targets.line.handle().value()), 2);
        EXPECT_EQ(ColourOf(*edited, targets.line.handle().value()), 2);
        EXPECT_EQ(ColourOf(*original, targets.circle.handle().value()), 1);
        EXPECT_EQ(ColourOf(*original, targets.attribute.handle().value()), 2);
        EXPECT_EQ(ColourOf(*edited, targets.attribute.handle().value()), 2);
        EXPECT_EQ(ColourOf(*edited, added), 3);
    }
    if (compared == 0) {
        GTEST_SKIP() << "no shared drawing of release 2000 or later with a line, a circle and an attributed insert";
    }
}

}  // namespace
