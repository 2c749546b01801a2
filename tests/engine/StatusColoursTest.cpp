// What the recoloured drawings show, resolved as the host draws them: a block shared by references
// of different statuses shows each in its own, whatever colours and layers its entities have; and
// an entity the comparison records nothing for shows grey, whatever its own colour.
#include "engine/DrawingComparison.h"
#include "engine/EntityComparison.h"

#include "EngineFixtures.h"
#include "ShownColours.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

const std::string kFrameRecord = R"(
  0 BLOCK_RECORD
  5 90
330 1
100 AcDbSymbolTableRecord
100 AcDbBlockTableRecord
  2 FRAME
)";

// FRAME: lines with a colour of their own (92), on a coloured layer (93), in a true colour (94),
// on the layer that is off (95); a door with an attribute in a colour of its own (96 to 98); and
// a dimension whose dimension line has its own colour override (99).
const std::string kFrameBlock = R"(
  0 BLOCK
  5 91
330 90
100 AcDbEntity
  8 0
100 AcDbBlockBegin
  2 FRAME
 70 0
 10 0.0
 20 0.0
 30 0.0
  3 FRAME
  0 LINE
  5 92
330 90
100 AcDbEntity
  8 0
 62 1
100 AcDbLine
 10 0.0
 20 0.0
 30 0.0
 11 1.0
 21 0.0
 31 0.0
  0 LINE
  5 93
330 90
100 AcDbEntity
  8 NOTES
100 AcDbLine
 10 0.0
 20 1.0
 30 0.0
 11 1.0
 21 1.0
 31 0.0
  0 LINE
  5 94
330 90
100 AcDbEntity
  8 0
 62 5
420 1193046
100 AcDbLine
 10 0.0
 20 2.0
 30 0.0
 11 1.0
 21 2.0
 31 0.0
  0 LINE
  5 95
330 90
100 AcDbEntity
  8 WALLS
 62 3
100 AcDbLine
 10 0.0
 20 3.0
 30 0.0
 11 1.0
 21 3.0
 31 0.0
  0 INSERT
  5 96
330 90
100 AcDbEntity
  8 NOTES
100 AcDbBlockReference
 66 1
  2 DOOR
 10 5.0
 20 0.0
 30 0.0
  0 ATTRIB
  5 97
330 96
100 AcDbEntity
  8 0
 62 6
100 AcDbText
 10 5.0
 20 1.0
 30 0.0
 40 1.0
  1 9
100 AcDbAttribute
  2 NUM
 70 0
  0 SEQEND
  5 98
330 96
100 AcDbEntity
  8 0
  0 DIMENSION
  5 99
330 90
100 AcDbEntity
  8 0
100 AcDbDimension
  2 *D1
 10 0.0
 20 -5.0
 30 0.0
 11 50.0
 21 -5.0
 31 0.0
 70 33
  3 Standard
100 AcDbAlignedDimension
 13 0.0
 23 0.0
 33 0.0
 14 100.0
 24 0.0
 34 0.0
1001 ACAD
1000 DSTYLE
1002 {
1070 176
1070 1
1002 }
  0 ENDBLK
  5 9A
330 90
100 AcDbEntity
  8 0
100 AcDbBlockEnd
)";

std::string Frame(const std::string& handle, const std::string& layer, const std::string& x, const std::string& colour = "")
{
    return "\n  0 INSERT\n  5 " + handle + "\n330 1F\n100 AcDbEntity\n  8 " + layer + "\n" + colour +
           "100 AcDbBlockReference\n  2 FRAME\n 10 " + x + "\n 20 0.0\n 30 0.0\n";
}

class StatusColours : public EngineTest {
protected:
    void Compare(const DrawingParts& before, const DrawingParts& after, const EnabledTypeSet& types = BuildEnabledTypeSet())
    {
        oldDb = Load("old.dxf", Drawing(before));
        newDb = Load("new.dxf", Drawing(after));
        ASSERT_TRUE(oldDb && newDb);
        CompareDrawings(oldDb.get(), newDb.get(), types, ResultPath().c_str());
    }
    static std::set<int> Shown(AcDbDatabase& db, uint64_t handle)
    {
        ShownColours shown(db);
        return shown.of(IdOf(db, handle));
    }
    std::unique_ptr<AcDbDatabase> oldDb, newDb;
};

typedef std::vector<std::string> Strings;

TEST_F(StatusColours, EveryEntityOfASharedBlockShowsTheStatusOfTheReferenceThatPlacesIt)
{
    // Four references to FRAME: 60 unchanged (with a colour of its own), 61 moved, 62 deleted and 63
    // added; whichever the walk meets last, each shows its own status.
    const std::string before = Frame("60", "NOTES", "0.0", " 62 4\n") + Frame("61", "0", "10.0") + Frame("62", "WALLS", "20.0");
    const std::string after = Frame("60", "NOTES", "0.0", " 62 4\n") + Frame("61", "0", "11.0") + Frame("63", "0", "30.0");
    Compare({before, "", kFrameRecord, kFrameBlock}, {after, "", kFrameRecord, kFrameBlock});
    EXPECT_EQ(Entries(RESULT_SECTION_DIFF), Strings{"61_INSERT"});
    EXPECT_EQ(Entries(RESULT_SECTION_DELETE), Strings{"62_INSERT"});
    EXPECT_EQ(Entries(RESULT_SECTION_ADD), Strings{"63_INSERT"});

    struct Case {
        const char* name;
        AcDbDatabase* db;
        uint64_t handle;
        int colour;
    } cases[] = {
        {"old unchanged", oldDb.get(), 0x60, 252}, {"old modified", oldDb.get(), 0x61, 2},
        {"deleted", oldDb.get(), 0x62, 1},         {"new unchanged", newDb.get(), 0x60, 252},
        {"new modified", newDb.get(), 0x61, 2},    {"added", newDb.get(), 0x63, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(*c.db, c.handle), std::set<int>{c.colour});
    }

    for (AcDbDatabase* db : {oldDb.get(), newDb.get()}) {
        // The block's entities by block, the true colour gone; the door's attribute too; the
        // dimension's override as well.
        for (uint64_t handle : {0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x99}) {
            EXPECT_EQ(ColourOf(*db, handle), AcDb::kColorByBlock) << std::hex << handle;
        }
        HeldEntity trueColour(*db, 0x94, AcDb::kForRead);
        EXPECT_FALSE(trueColour.get()->color().isByColor());
        trueColour.close();
        EXPECT_EQ(DimensionOverrides(*db, 0x99), (std::vector<int>{0, 0, 0}));
        // Each keeps its layer: the line on the layer that is off stays hidden.
        HeldEntity hidden(*db, 0x95, AcDb::kForRead);
        EXPECT_EQ(U(hidden.get()->layer()), "WALLS");
    }
}

// The counterpart of an old entity whose type takes no part, the pair that cannot be told apart,
// an unchanged entity in a colour of its own: nothing is recorded, and nothing may read as a status.
TEST_F(StatusColours, WhatTheComparisonRecordsNothingForShowsGreyWhateverItsOwnColour)
{
    const std::string redLine = Edited(kLine40, {{"  8 0\n", "  8 0\n 62 1\n420 16711680\n"}});
    // A line in the old drawing, a red circle of the same handle in the new one.
    const std::string redCircle = Edited(kCircle41, {{"  5 41", "  5 40"}});
    // An insert that says attributes follow and has none, last of the model space: its comparison
    // finds nothing to go on with.
    const std::string lastInsert =
        "\n  0 INSERT\n  5 70\n330 1F\n100 AcDbEntity\n  8 0\n 62 1\n100 AcDbBlockReference\n 66 1\n  2 DOOR\n"
        " 10 0.0\n 20 0.0\n 30 0.0\n";
    EnabledTypeSet withoutLines = BuildEnabledTypeSet();
    withoutLines.erase(kTypeLine);
    struct Case {
        const char* name;
        std::string before, after;
        EnabledTypeSet types;
        uint64_t handle;
        int status;  // what the pair compares as; -1: not asked
    } cases[] = {
        {"unchanged, its own colours", redLine, redLine, BuildEnabledTypeSet(), 0x40, kCompareEqual},
        {"a type that takes no part, and its counterpart of another", kLine40, redCircle, withoutLines, 0x40, -1},
        {"not comparable", lastInsert, lastInsert, BuildEnabledTypeSet(), 0x70, kCompareNotComparable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compare({c.before, "", "", ""}, {c.after, "", "", ""}, c.types);
        EXPECT_EQ(Entries(RESULT_SECTION_DIFF), Strings{});
        EXPECT_EQ(Entries(RESULT_SECTION_DELETE), Strings{});
        EXPECT_EQ(Entries(RESULT_SECTION_ADD), Strings{});
        EXPECT_EQ(Shown(*oldDb, c.handle), std::set<int>{252}) << "old";
        EXPECT_EQ(Shown(*newDb, c.handle), std::set<int>{252}) << "new";
        if (c.status < 0) continue;
        HeldEntity oldEntity(*oldDb, c.handle), newEntity(*newDb, c.handle);
        EXPECT_EQ(CompareEntities(oldEntity.ref(), newEntity.ref(), ClassifyEntity(oldEntity.get())), c.status);
    }
}

}  // namespace
