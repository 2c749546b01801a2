// A drawing saved and read back gives the same data lists: the lists are shaped from the tags, and
// saving writes the tags (recoloured ones included) as they are. Each drawing is recoloured in part
// (every third entity set to colour 2), its lists taken, saved, read again and its lists taken again.
#include "DrawingFixtures.h"

#include <adslib.h>
#include <dbents.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

using namespace fixtures;

namespace {

// One item as text: its code and value (a pointer as the handle it names).
std::string ItemText(const resbuf& item)
{
    std::ostringstream out;
    out << item.restype << ":";
    switch (item.restype == -3 ? RTNONE : acdbGroupCodeValueType(item.restype)) {
    case RTSTR: out << (item.resval.rstring ? U(item.resval.rstring) : std::string("(null)")); break;
    case RTREAL: out.precision(17), out << item.resval.rreal; break;
    case RTSHORT: out << item.resval.rint; break;
    case RTLONG: out << item.resval.rlong; break;
    case RTINT64: out << item.resval.mnInt64; break;
    case RT3DPOINT:
        out.precision(17);
        out << item.resval.rpoint[0] << "," << item.resval.rpoint[1] << "," << item.resval.rpoint[2];
        break;
    case RTENAME: {
        AcDbObjectId id;
        if (acdbNameNil(item.resval.rlname) || acdbGetObjectId(id, item.resval.rlname) != RTNORM) out << "null";
        else out << std::hex << id.handle().value();
        break;
    }
    case RTRESBUF:
        for (short i = 0; i < item.resval.rbinary.clen; ++i) {
            out << std::hex << static_cast<int>(static_cast<unsigned char>(item.resval.rbinary.buf[i]));
        }
        break;
    default: break;
    }
    return out.str();
}

// Every entity of the latest drawing read, in the entity section's order with its sub-entities:
// its handle and its list, every application's extended data included.
std::map<uint64_t, std::vector<std::string>> ListsOfLatest()
{
    std::map<uint64_t, std::vector<std::string>> lists;
    resbuf* everyApplication = acutBuildList(RTSTR, ACRX_T("*"), 0);
    ads_name name = {0, 0}, next;
    while (acdbEntNext(name, next) == RTNORM) {
        ads_name_set(next, name);
        AcDbObjectId id;
        EXPECT_EQ(acdbGetObjectId(id, name), RTNORM);
        resbuf* list = acdbEntGetX(name, everyApplication);
        std::vector<std::string>& items = lists[id.handle().value()];
        // The entity name (-1) is the drawing's own and differs from load to load.
        for (const resbuf* r = list; r; r = r->rbnext) {
            if (r->restype != -1) items.push_back(ItemText(*r));
        }
        acutRelRb(list);
    }
    acutRelRb(everyApplication);
    return lists;
}

void Recolour(AcDbDatabase& db, const std::map<uint64_t, std::vector<std::string>>& lists)
{
    size_t n = 0;
    for (const auto& entry : lists) {
        if (n++ % 3 != 0) continue;
        AcDbObjectId id;
        ASSERT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(entry.first)), Acad::eOk);
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForWrite), Acad::eOk);
        entity->setColorIndex(2);
        entity->close();
    }
}

class SavedLists : public testing::TestWithParam<std::string> {};

TEST_P(SavedLists, AreTheListsOfTheDrawingBeforeSaving)
{
    const std::string& path = GetParam();
    ScratchDir dir;
    auto db = LoadDrawing(path);
    ASSERT_TRUE(db);
    const auto unchanged = ListsOfLatest();
    ASSERT_FALSE(unchanged.empty());
    Recolour(*db, unchanged);
    const auto before = ListsOfLatest();
    ASSERT_EQ(before.size(), unchanged.size());
    const std::string saved = dir.File("saved.dxf");
    ASSERT_EQ(db->saveAs(T(saved).c_str()), Acad::eOk);
    auto reread = LoadDrawing(saved);
    ASSERT_TRUE(reread);
    const auto after = ListsOfLatest();
    ASSERT_EQ(after.size(), before.size());
    size_t recoloured = 0;
    for (const auto& [handle, items] : before) {
        auto found = after.find(handle);
        ASSERT_NE(found, after.end()) << std::hex << handle;
        EXPECT_EQ(found->second, items) << std::hex << handle;
        if (items != unchanged.at(handle)) ++recoloured;
    }
    EXPECT_GT(recoloured, 0u);
}

// The entities of the latest drawing read, by handle, in the order acdbEntNext walks them.
std::vector<uint64_t> OrderOfLatest()
{
    std::vector<uint64_t> handles;
    ads_name name = {0, 0}, next;
    while (acdbEntNext(name, next) == RTNORM) {
        ads_name_set(next, name);
        AcDbObjectId id;
        EXPECT_EQ(acdbGetObjectId(id, name), RTNORM);
        handles.push_back(id.handle().value());
    }
    return handles;
}

// A drawing saved and released, then opened from the file just written, is taken from memory
// instead of parsed again: it must be the drawing a fresh read of that file gives, entity for
// entity, and save to the same bytes.
TEST_P(SavedLists, ReopenedAfterTheSaveAreTheListsOfAFreshRead)
{
    ScratchDir dir;
    auto db = LoadDrawing(GetParam());
    ASSERT_TRUE(db);
    Recolour(*db, ListsOfLatest());
    const std::string saved = dir.File("saved.dxf");
    ASSERT_EQ(db->saveAs(T(saved).c_str()), Acad::eOk);
    db.reset();
    const std::string savedBytes = ReadBytes(saved);
    const std::string copy = dir.File("copy.dxf");  // another file of the same bytes: parsed
    WriteBytes(copy, savedBytes);

    auto reopened = LoadDrawing(saved);
    ASSERT_TRUE(reopened);
    const auto reopenedLists = ListsOfLatest();
    const auto reopenedOrder = OrderOfLatest();
    auto fresh = LoadDrawing(copy);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(reopenedLists, ListsOfLatest());
    EXPECT_EQ(reopenedOrder, OrderOfLatest());
    ASSERT_EQ(reopened->saveAs(T(dir.File("reopened-saved.dxf")).c_str()), Acad::eOk);
    ASSERT_EQ(fresh->saveAs(T(dir.File("fresh-saved.dxf")).c_str()), Acad::eOk);
    EXPECT_EQ(ReadBytes(dir.File("reopened-saved.dxf")), savedBytes);
    EXPECT_EQ(ReadBytes(dir.File("fresh-saved.dxf")), savedBytes);
}

// The saved drawing is taken only while the file is the one the save wrote: the same file, size,
// modification and status-change time. Any change of these reads the file as it is now, a rewrite
// whose modification time was set back to the saved one included.
TEST(ReopenedSavedDrawing, IsTakenOnlyWhileTheFileIsAsSaved)
{
    enum class Change { kRewrittenTimeKept, kRewrittenNewTime, kReplaced, kGrownTimeKept };
    const struct {
        const char* what;
        Change change;
        int expectedColour;  // 3: the file as changed (the saved drawing held 2)
    } cases[] = {
        {"rewritten in place, size and time as saved", Change::kRewrittenTimeKept, 3},
        {"rewritten in place at another time", Change::kRewrittenNewTime, 3},
        {"replaced by another file", Change::kReplaced, 3},
        {"grown, time as saved", Change::kGrownTimeKept, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        auto db = LoadPairs(dir, "one-line.dxf", R"(
  0 SECTION
  2 ENTITIES
  0 LINE
  5 40
  8 0
 62 5
 10 0.0
 20 0.0
 30 0.0
 11 1.0
 21 1.0
 31 0.0
  0 ENDSEC
  0 EOF
)");
        ASSERT_TRUE(db);
        AcDbObjectId id;
        ASSERT_EQ(db->getAcDbObjectId(id, false, AcDbHandle(0x40)), Acad::eOk);
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForWrite), Acad::eOk);
        entity->setColorIndex(2);
        entity->close();
        const std::string path = dir.File("saved.dxf");
        ASSERT_EQ(db->saveAs(T(path).c_str()), Acad::eOk);
        db.reset();

        struct stat saved {};
        ASSERT_EQ(::stat(path.c_str(), &saved), 0);
        std::string bytes = ReadBytes(path);
        const size_t colour = bytes.find(" 62\n");
        ASSERT_NE(colour, std::string::npos);
        const size_t value = bytes.find('2', colour + 4);
        ASSERT_NE(value, std::string::npos);
        bytes[value] = '3';
        timespec times[2] = {saved.st_atim, saved.st_mtim};
        switch (c.change) {
        case Change::kRewrittenTimeKept:
            WriteBytes(path, bytes);
            break;
        case Change::kRewrittenNewTime:
            WriteBytes(path, bytes);
            times[1].tv_sec += 10;
            break;
        case Change::kReplaced:
            WriteBytes(dir.File("other.dxf"), bytes);
            ASSERT_EQ(::rename(dir.File("other.dxf").c_str(), path.c_str()), 0);
            times[1] = saved.st_mtim;
            break;
        case Change::kGrownTimeKept:
            WriteBytes(path, bytes + "\n");
            break;
        }
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        ASSERT_EQ(now.st_ino == saved.st_ino, c.change != Change::kReplaced);

        auto reopened = LoadDrawing(path);
        ASSERT_TRUE(reopened);
        ASSERT_EQ(reopened->getAcDbObjectId(id, false, AcDbHandle(0x40)), Acad::eOk);
        ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(entity->colorIndex(), c.expectedColour);
        entity->close();
    }
}

// The codes of an entity's list with all its extended data.
std::vector<std::string> ListOf(AcDbDatabase& db, uint64_t handle)
{
    AcDbObjectId id;
    EXPECT_EQ(db.getAcDbObjectId(id, false, AcDbHandle(handle)), Acad::eOk);
    ads_name name;
    EXPECT_EQ(acdbGetAdsName(name, id), RTNORM);
    resbuf* everyApplication = acutBuildList(RTSTR, ACRX_T("*"), 0);
    resbuf* list = acdbEntGetX(name, everyApplication);
    acutRelRb(everyApplication);
    std::vector<std::string> items;
    for (const resbuf* r = list; r; r = r->rbnext) {
        if (r->restype != -1) items.push_back(ItemText(*r));
    }
    acutRelRb(list);
    return items;
}

bool Holds(const std::vector<std::string>& items, const std::string& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// An R2000 file's true colour, kept as ACAD extended data, is the entity's colour in its list; a
// colour index set replaces it there and in the file, and the application's other data stays.
TEST(RecolouredLists, LoseATrueColourKeptAsExtendedData)
{
    ScratchDir dir;
    auto db = LoadPairs(dir, "r2000.dxf", R"(
  0 SECTION
  2 HEADER
  9 $ACADVER
  1 AC1015
  0 ENDSEC
  0 SECTION
  2 ENTITIES
  0 LINE
  5 40
100 AcDbEntity
  8 0
 62 5
100 AcDbLine
 10 0.0
 20 0.0
 30 0.0
 11 1.0
 21 1.0
 31 0.0
1001 ACAD
1000 RTLwPs
1070 158
1000 RTTcAl
1070 49152
1071 -1023475712
1000 $$NoName$$
  0 LINE
  5 41
100 AcDbEntity
  8 0
 62 5
100 AcDbLine
 10 0.0
 20 0.0
 30 0.0
 11 2.0
 21 1.0
 31 0.0
1001 ACAD
1000 RTTcAl
1070 49152
1071 -1023475712
1000 $$NoName$$
1001 APP1
1000 kept
  0 ENDSEC
  0 EOF
)");
    ASSERT_TRUE(db);
    for (uint64_t handle : {0x40, 0x41}) {
        const std::vector<std::string> before = ListOf(*db, handle);
        EXPECT_TRUE(Holds(before, "420:16711680")) << std::hex << handle;
        EXPECT_FALSE(Holds(before, "1000:RTTcAl")) << std::hex << handle;
        AcDbObjectId id;
        ASSERT_EQ(db->getAcDbObjectId(id, false, AcDbHandle(handle)), Acad::eOk);
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForWrite), Acad::eOk);
        entity->setColorIndex(1);
        entity->close();
    }
    const std::string saved = dir.File("saved.dxf");
    ASSERT_EQ(db->saveAs(T(saved).c_str()), Acad::eOk);
    const std::string bytes = ReadBytes(saved);
    EXPECT_EQ(bytes.find("RTTcAl"), std::string::npos);
    EXPECT_NE(bytes.find("RTLwPs"), std::string::npos);
    auto reread = LoadDrawing(saved);
    ASSERT_TRUE(reread);
    for (AcDbDatabase* drawing : {db.get(), reread.get()}) {
        const std::vector<std::string> first = ListOf(*drawing, 0x40);
        EXPECT_TRUE(Holds(first, "62:1"));
        EXPECT_FALSE(Holds(first, "420:16711680"));
        EXPECT_TRUE(Holds(first, "1001:ACAD")) << "RTLwPs stays ACAD's";
        const std::vector<std::string> second = ListOf(*drawing, 0x41);
        EXPECT_TRUE(Holds(second, "62:1"));
        EXPECT_FALSE(Holds(second, "420:16711680"));
        EXPECT_FALSE(Holds(second, "1001:ACAD")) << "ACAD had nothing else";
        EXPECT_TRUE(Holds(second, "1000:kept"));
    }
}

std::vector<std::string> Drawings()
{
    std::vector<std::string> paths;
    for (const char* name : {"plan.dxf", "catalogue-r2000.dxf", "catalogue-r12.dxf", "r12-without-handles.dxf"}) {
        paths.push_back(FixturePath(name));
    }
    for (const std::string& file : SharedDxfFiles()) {
        for (const char* name : {"sample_AC1015_ascii", "sample_AC1032_ascii", "sample_AC1032_binary", "example_2000.dxf",
                                 "2013_gh109_1.dxf", "r14_Leader", "2000_TS1"}) {
            if (file.find(name) != std::string::npos) paths.push_back(file);
        }
    }
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Drawings, SavedLists, testing::ValuesIn(Drawings()), [](const auto& info) {
    std::string name = info.param.substr(info.param.find_last_of('/') + 1);
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

}  // namespace
