// Where a drawing's handles and spaces are, as the host reads them: group 5 is the handle wherever
// it stands among an entity's common groups, and the entity section is model space (paper space by
// group 67) whatever its owner pointers name.
#include "DrawingFixtures.h"

#include <adslib.h>
#include <dbents.h>
#include <dbsymtb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

std::string HexText(uint64_t handle)
{
    char text[20];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    return text;
}

uint64_t RecordHandle(AcDbDatabase& db, const ACHAR* spaceName)
{
    AcDbBlockTable* table = nullptr;
    if (db.getSymbolTable(table, AcDb::kForRead) != Acad::eOk) return 0;
    AcDbObjectId id;
    const Acad::ErrorStatus found = table->getAt(spaceName, id);
    table->close();
    return found == Acad::eOk ? id.handle().value() : 0;
}

// The group codes of the entity's data list and the texts of its group 5 items.
struct ListedHandle {
    std::vector<int> codes;
    std::vector<std::string> handles;
};

ListedHandle ListOf(AcDbDatabase& db, uint64_t handle)
{
    ListedHandle listed;
    AcDbObjectId id;
    if (db.getAcDbObjectId(id, false, AcDbHandle(handle)) != Acad::eOk) return listed;
    ads_name name;
    acdbGetAdsName(name, id);
    resbuf* list = acdbEntGet(name);
    for (const resbuf* r = list; r; r = r->rbnext) {
        listed.codes.push_back(r->restype);
        if (r->restype == 5) listed.handles.push_back(U(r->resval.rstring));
    }
    acutRelRb(list);
    return listed;
}

// A test name from a case's description.
template <class Case>
std::string NameOf(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// ---- Handles ------------------------------------------------------------------------------------

const std::string kR12Header = R"(
  0 SECTION
  2 HEADER
  9 $ACADVER
  1 AC1009
  9 $HANDSEED
  5 7C5
  0 ENDSEC
)";
const std::string kR2000Header = R"(
  0 SECTION
  2 HEADER
  9 $ACADVER
  1 AC1015
  9 $HANDSEED
  5 7C5
  0 ENDSEC
)";

struct HandleCase {
    const char* name;
    std::string header;
    std::string entity;
    uint64_t handle;         // the entity's handle: the file's, or the one given at load
    std::vector<int> codes;  // of its data list as the host gives it, points merged
};

const HandleCase kHandleCases[] = {
    {"R12 writer, handle after layer, colour and linetype", kR12Header, R"(
  0 LINE
  8 0
 62 256
  6 ByLayer
  5 70
 10 0.0
 20 0.0
 30 0.0
 11 1.0
 21 1.0
 31 0.0
)",
     0x70, {-1, 0, 5, 330, 100, 67, 8, 100, 10, 11, 210}},
    {"R12 file with class markers, as a surveying instrument writes it", kR12Header, R"(
  0 TEXT
100 AcDbEntity
  8 ID
 62 256
  6 ByLayer
  5 7A
100 AcDbText
  1 P1
 10 0.0
 20 0.0
 30 0.0
 40 0.1
100 AcDbText
)",
     0x7A, {-1, 0, 5, 330, 100, 67, 8, 100, 10, 40, 1, 50, 41, 51, 7, 71, 72, 11, 210, 100, 73}},
    {"release 2000, handle among the common part", kR2000Header, R"(
  0 LINE
330 1F
100 AcDbEntity
  8 0
 62 1
  5 71
100 AcDbLine
 10 0.0
 20 0.0
 30 0.0
 11 1.0
 21 1.0
 31 0.0
)",
     0x71, {-1, 0, 5, 330, 100, 67, 8, 62, 100, 10, 11, 210}},
    // A 5 among the class's own data is no handle: the entity gets one at load, listed after its
    // type, and the 5 stays after the group it follows.
    {"group 5 after the first group of the class", kR12Header, R"(
  0 LINE
  8 0
 10 0.0
 20 0.0
 30 0.0
  5 72
 11 1.0
 21 1.0
 31 0.0
)",
     0x7C5, {-1, 0, 5, 330, 100, 67, 8, 100, 10, 5, 11, 210}},
};

class HandleGroups : public ::testing::TestWithParam<HandleCase> {};

TEST_P(HandleGroups, AreTheHandleWhereverTheyStandAmongTheCommonGroups)
{
    const HandleCase& c = GetParam();
    ScratchDir dir;
    const std::string pairs = c.header + "  0 SECTION\n  2 ENTITIES\n" + c.entity + "  0 ENDSEC\n  0 EOF\n";
    auto db = LoadPairs(dir, "handles.dxf", pairs);
    ASSERT_TRUE(db);
    EXPECT_EQ(ModelSpaceHandles(*db), std::vector<uint64_t>{c.handle});
    const ListedHandle listed = ListOf(*db, c.handle);
    EXPECT_EQ(listed.codes, c.codes);
    ASSERT_FALSE(listed.handles.empty());
    EXPECT_EQ(listed.handles.front(), HexText(c.handle)) << "the list's first group 5 is the handle";

    // Saved and read again, and read a second time from the file: the same handle.
    const std::string copy = dir.File("copy.dxf");
    ASSERT_EQ(db->saveAs(T(copy).c_str()), Acad::eOk);
    for (const std::string& file : {copy, dir.File("handles.dxf")}) {
        auto again = LoadDrawing(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(ModelSpaceHandles(*again), std::vector<uint64_t>{c.handle}) << file;
    }
}


INSTANTIATE_TEST_SUITE_P(Writers, HandleGroups, ::testing::ValuesIn(kHandleCases), NameOf<HandleCase>);

// A dimension style's handle is its group 105, in its data list too; a type that only begins like
// it keeps group 5.
TEST(HandleGroups, OfDimensionStylesAreListedAsGroup105)
{
    ScratchDir dir;
    const std::string pairs = kR2000Header + R"(
  0 SECTION
  2 TABLES
  0 TABLE
  2 DIMSTYLE
  5 A
 70 1
  0 DIMSTYLE
105 40
100 AcDbSymbolTableRecord
100 AcDbDimStyleTableRecord
  2 Standard
 70 0
  0 ENDTAB
  0 ENDSEC
  0 SECTION
  2 ENTITIES
  0 DIMSTYLES
  5 42
  8 0
  0 ENDSEC
  0 EOF
)";
    auto db = LoadPairs(dir, "styles.dxf", pairs);
    ASSERT_TRUE(db);
    const ListedHandle style = ListOf(*db, 0x40);
    ASSERT_FALSE(style.codes.empty());
    EXPECT_EQ(std::count(style.codes.begin(), style.codes.end(), 105), 1);
    EXPECT_EQ(std::count(style.codes.begin(), style.codes.end(), 5), 0);
    const ListedHandle other = ListOf(*db, 0x42);
    ASSERT_FALSE(other.handles.empty());
    EXPECT_EQ(other.handles.front(), "42");
}

// A file may use the last handle there is, or name it as its seed: the handles then given (to an
// object without one, to one that repeats a handle, to a new entity) come from the gaps below,
// never one in use, and every object is found by its own.
struct LastHandleCase {
    const char* name;
    const char* seed;
    std::vector<const char*> handles;  // of the lines, in file order; "" for none
};

const LastHandleCase kLastHandleCases[] = {
    {"last handle used", "20", {"1", "FFFFFFFFFFFFFFFF", "", "1", "3"}},
    {"last handle as seed", "FFFFFFFFFFFFFFFF", {"2", "", "", "5"}},
    {"one below the last", "FFFFFFFFFFFFFFFE", {"FFFFFFFFFFFFFFFD", "", "", "1"}},
};

void PrintTo(const LastHandleCase& c, std::ostream* out)
{
    *out << c.name;
}

class LastHandle : public ::testing::TestWithParam<LastHandleCase> {};

TEST_P(LastHandle, FreshHandlesComeFromTheGapsAndNeverRepeat)
{
    const LastHandleCase& c = GetParam();
    std::string pairs = std::string("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$HANDSEED\n  5\n") + c.seed +
                        "\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    for (const char* handle : c.handles) {
        pairs += "  0\nLINE\n";
        if (*handle) pairs += std::string("  5\n") + handle + "\n";
        pairs += "  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n";
    }
    pairs += "  0\nENDSEC\n  0\nEOF\n";
    ScratchDir dir;
    const std::string path = dir.File("last.dxf");
    fixtures::WriteBytes(path, pairs);
    auto db = LoadDrawing(path);
    ASSERT_TRUE(db);

    auto distinctAndFound = [](AcDbDatabase& drawing, size_t expected) {
        std::vector<uint64_t> handles = ModelSpaceHandles(drawing);
        EXPECT_EQ(handles.size(), expected);
        for (uint64_t handle : handles) {
            EXPECT_NE(handle, 0u);
            AcDbObjectId id;
            EXPECT_EQ(drawing.getAcDbObjectId(id, false, AcDbHandle(handle)), Acad::eOk) << std::hex << handle;
            EXPECT_EQ(id.handle().value(), handle);
        }
        std::sort(handles.begin(), handles.end());
        EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end()) << "a handle given twice";
        return handles;
    };
    distinctAndFound(*db, c.handles.size());

    // New entities too.
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getSymbolTable(table, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(table->getAt(ACRX_T("*MODEL_SPACE"), space, AcDb::kForWrite), Acad::eOk);
    table->close();
    for (int i = 0; i < 3; ++i) {
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, i, 0));
        AcDbObjectId id;
        ASSERT_EQ(space->appendAcDbEntity(id, line), Acad::eOk);
        line->close();
    }
    space->close();
    const std::vector<uint64_t> before = distinctAndFound(*db, c.handles.size() + 3);

    // Saved and read again: the same handles, still apart.
    const std::string copy = dir.File("copy.dxf");
    ASSERT_EQ(db->saveAs(T(copy).c_str()), Acad::eOk);
    auto again = LoadDrawing(copy);
    ASSERT_TRUE(again);
    EXPECT_EQ(distinctAndFound(*again, c.handles.size() + 3), before);
}

INSTANTIATE_TEST_SUITE_P(Files, LastHandle, ::testing::ValuesIn(kLastHandleCases), NameOf<LastHandleCase>);

// ---- Spaces -------------------------------------------------------------------------------------

std::string BlockRecord(const std::string& handle, const std::string& name)
{
    return "  0 BLOCK_RECORD\n  5 " + handle + "\n330 1\n100 AcDbSymbolTableRecord\n100 AcDbBlockTableRecord\n  2 " +
           name + "\n";
}

std::string Block(const std::string& name, const std::string& record, const std::string& begin, const std::string& end,
                  const std::string& contents = "")
{
    return "  0 BLOCK\n  5 " + begin + "\n330 " + record + "\n100 AcDbEntity\n  8 0\n100 AcDbBlockBegin\n  2 " + name +
           "\n 70 0\n 10 0.0\n 20 0.0\n 30 0.0\n  3 " + name + "\n" + contents + "  0 ENDBLK\n  5 " + end + "\n330 " +
           record + "\n100 AcDbEntity\n  8 0\n100 AcDbBlockEnd\n";
}

std::string Line(const std::string& handle, const std::string& owner, bool paperSpace = false)
{
    return "  0 LINE\n  5 " + handle + "\n330 " + owner + "\n100 AcDbEntity\n" + (paperSpace ? " 67 1\n" : "") +
           "  8 0\n100 AcDbLine\n 10 0.0\n 20 0.0\n 30 0.0\n 11 1.0\n 21 1.0\n 31 0.0\n";
}

// Entities of the entity section whose owners name the first block record (1F), that record with
// the paper-space flag, an ordinary block (BLOKO, 30), nothing at all (99), and the second record
// (1B) without the flag. BLOKO holds a line of its own (33).
std::string SpacesDrawing(const std::string& firstName, const std::string& firstBlockName,
                          const std::string& secondName, const std::string& firstOwner)
{
    const std::string table = "  0 SECTION\n  2 TABLES\n  0 TABLE\n  2 BLOCK_RECORD\n  5 1\n330 0\n"
                              "100 AcDbSymbolTable\n 70 3\n";
    return kR2000Header + table + BlockRecord("1F", firstName) + BlockRecord("1B", secondName) +
           BlockRecord("30", "BLOKO") + "  0 ENDTAB\n  0 ENDSEC\n  0 SECTION\n  2 BLOCKS\n" +
           Block(firstBlockName, "1F", "20", "21") + Block(secondName, "1B", "22", "23") +
           Block("BLOKO", "30", "31", "32", Line("33", "30")) + "  0 ENDSEC\n  0 SECTION\n  2 ENTITIES\n" +
           Line("40", firstOwner) + Line("41", "1B", true) + Line("42", "30") + Line("43", "99") + Line("44", "1B") +
           "  0 ENDSEC\n  0 EOF\n";
}

struct SpacesCase {
    const char* name;
    std::string drawing;
    uint64_t modelSpaceRecord, paperSpaceRecord;
};

const SpacesCase kSpacesCases[] = {
    // The record the owners name is called "*U"; its true name only lies in extended data.
    {"model space known only by the owners", SpacesDrawing("*U", "*U", "*PAPER_SPACE", "1F"), 0x1F, 0x1B},
    {"model space by its usual name, whatever the owners name",
     SpacesDrawing("*Model_Space", "*Model_Space", "*Paper_Space", "30"), 0x1F, 0x1B},
    {"model space by the name on its block", SpacesDrawing("*U", "*MODEL_SPACE", "*PAPER_SPACE", "30"), 0x1F, 0x1B},
    {"paper space known only by the owners", SpacesDrawing("*Model_Space", "*Model_Space", "*X", "1F"), 0x1F, 0x1B},
};

class EntitySection : public ::testing::TestWithParam<SpacesCase> {};

TEST_P(EntitySection, IsModelSpaceOrPaperSpaceByTheFlagWhateverTheOwnersName)
{
    const SpacesCase& c = GetParam();
    ScratchDir dir;
    auto db = LoadPairs(dir, "spaces.dxf", c.drawing);
    ASSERT_TRUE(db);
    EXPECT_EQ(RecordHandle(*db, ACRX_T("*Model_Space")), c.modelSpaceRecord);
    EXPECT_EQ(RecordHandle(*db, ACRX_T("*Paper_Space")), c.paperSpaceRecord);
    EXPECT_EQ(ModelSpaceHandles(*db), (std::vector<uint64_t>{0x40, 0x42, 0x43, 0x44}));
    EXPECT_EQ(HandleValues(BlockEntityIds(*db, ACRX_T("*Paper_Space"))), std::vector<uint64_t>{0x41});
    EXPECT_EQ(HandleValues(BlockEntityIds(*db, ACRX_T("BLOKO"))), std::vector<uint64_t>{0x33}) << "a block keeps only its own entities";

    // An entity's owner is the space it is in.
    AcDbObjectId id;
    ASSERT_EQ(db->getAcDbObjectId(id, false, AcDbHandle(0x42)), Acad::eOk);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity->ownerId().handle().value(), c.modelSpaceRecord);
    entity->close();
}


INSTANTIATE_TEST_SUITE_P(Writers, EntitySection, ::testing::ValuesIn(kSpacesCases), NameOf<SpacesCase>);

}  // namespace
