// Pairing by geometry: drawings whose handles were renumbered compare by what they hold when MATCH
// is 1, and exactly as before when it is 0. The samples and the shared drawings are renumbered by
// the test itself, every pointer with its handle.
#include "engine/GeometricPairing.h"

#include "EngineFixtures.h"
#include "RenumberedHandles.h"

#include "engine/DrawingComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace engine;

namespace {

typedef std::vector<std::string> Strings;

struct Counts {
    int diff, deleted, added;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.diff << " modified, " << c.deleted << " deleted, " << c.added << " added";
}

std::string Sample(const std::string& name)
{
    return ReadBytes(std::string(DWGDELTA_SOURCE_DIR) + "/samples/" + name);
}

class GeometricPairing : public EngineTest {
protected:
    // Compares two DXF texts under MATCH and gives the counts of the result file.
    Counts Compare(const std::string& oldDxf, const std::string& newDxf, int match)
    {
        Setting(SETTING_MATCH, match);
        std::error_code ignored;
        std::filesystem::remove(dir.File("cmp.txt"), ignored);
        WriteBytes(dir.File("old.dxf"), oldDxf);
        WriteBytes(dir.File("new.dxf"), newDxf);
        oldDb = LoadDrawing(dir.File("old.dxf"));
        newDb = LoadDrawing(dir.File("new.dxf"));
        if (!oldDb || !newDb) return {-1, -1, -1};
        EXPECT_TRUE(CompareDrawings(oldDb.get(), newDb.get(), EnabledTypeSet(), ResultPath().c_str()));
        return {Count(RESULT_SECTION_DIFF), Count(RESULT_SECTION_DELETE), Count(RESULT_SECTION_ADD)};
    }

    int Count(const TCHAR* section) const
    {
        return static_cast<int>(GetPrivateProfileInt(RESULT_SECTION_COUNT, section, -1, ResultPath().c_str()));
    }

    // The handles of a category's entries, without their types.
    std::set<std::string> Handles(const TCHAR* section) const
    {
        std::set<std::string> handles;
        for (const ResultRow& row : ReadResultSection(section, ResultPath().c_str())) handles.insert(U(row.handle));
        return handles;
    }

    std::unique_ptr<AcDbDatabase> oldDb, newDb;
};

TEST_F(GeometricPairing, ARenumberedSampleComparesWithItsOriginalAsUnchangedOnlyWhenAskedFor)
{
    for (const char* sample : {"plan-rev1.dxf", "plan-rev2.dxf"}) {
        const std::string original = Sample(sample);
        const std::string renumbered = RenumberedDxf(original);
        ASSERT_NE(original, renumbered);
        // By handle, every entity is gone and another has come.
        EXPECT_EQ(Compare(original, renumbered, kPairByHandle), (Counts{0, 19 + (sample[8] == '2'), 19 + (sample[8] == '2')}))
            << sample;
        EXPECT_EQ(Compare(original, renumbered, kPairByGeometry), (Counts{0, 0, 0})) << sample;
        EXPECT_EQ(Compare(renumbered, original, kPairByGeometry), (Counts{0, 0, 0})) << sample;
    }
}

TEST_F(GeometricPairing, ARenumberedRevisionGivesTheEditsThatHandlesGive)
{
    const std::string rev1 = Sample("plan-rev1.dxf");
    const std::string rev2 = Sample("plan-rev2.dxf");
    ASSERT_EQ(Compare(rev1, rev2, kPairByHandle), (Counts{9, 1, 2}));
    const std::set<std::string> modified = Handles(RESULT_SECTION_DIFF);
    const std::set<std::string> deleted = Handles(RESULT_SECTION_DELETE);
    // Handle pairing names nothing by geometry.
    EXPECT_EQ(ReadBytes(dir.File("cmp.txt")).find("[PAIR]"), std::string::npos);

    // The old drawing keeps its handles, so the old entities named must be the same ones.
    EXPECT_EQ(Compare(rev1, RenumberedDxf(rev2), kPairByGeometry), (Counts{9, 1, 2}));
    EXPECT_EQ(Handles(RESULT_SECTION_DIFF), modified);
    EXPECT_EQ(Handles(RESULT_SECTION_DELETE), deleted);
    // Each modified entity's counterpart is named, and it is the renumbered entity of its handle.
    const std::string renumberedRev2 = RenumberedDxf(rev2);
    for (const std::string& handle : modified) {
        const TString counterpart = ReadResultPair(T(handle).c_str(), ResultPath().c_str());
        EXPECT_FALSE(counterpart.empty()) << handle;
        EXPECT_NE(renumberedRev2.find("\n  5\r\n" + U(counterpart) + "\r"), std::string::npos) << handle;
    }
}

// Small drawings: what a little move, a twin and a changed text pair with.
TEST_F(GeometricPairing, ALittleMovedEntityIsOneModifiedUnlessTwoCandidatesAreAlike)
{
    auto line = [](const std::string& handle, const std::string& x) {
        return "  0 LINE\n  5 " + handle + "\n330 1F\n100 AcDbEntity\n  8 0\n100 AcDbLine\n 10 " + x +
               "\n 20 0\n 30 0\n 11 " + x + "\n 21 10\n 31 0\n";
    };
    auto text = [](const std::string& handle, const std::string& words) {
        return "  0 TEXT\n  5 " + handle + "\n330 1F\n100 AcDbEntity\n  8 0\n100 AcDbText\n 10 5\n 20 5\n 30 0\n 40 2\n  1 " +
               words + "\n100 AcDbText\n";
    };
    struct Case {
        const char* what;
        std::string oldEntities, newEntities;
        Counts counts;
    };
    const std::vector<Case> cases = {
        {"a line moved a little", line("60", "0") + line("61", "100"), line("90", "0.5") + line("91", "100"), {1, 0, 0}},
        {"a text that says something else", text("60", "old words"), text("90", "new words"), {1, 0, 0}},
        {"the other line, once its twin is paired", line("60", "0") + line("61", "10"), line("90", "5") + line("91", "10"),
         {1, 0, 0}},
        {"a line halfway between two", line("60", "0") + line("61", "10"), line("90", "5"), {0, 2, 1}},
        {"twins keep their count", line("60", "0") + line("61", "0"), line("90", "0") + line("91", "0"), {0, 0, 0}},
        {"a layer of its own", line("60", "0"),
         Edited(line("90", "0"), {{"  8 0\n", "  8 NOTES\n"}}), {0, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compare(DxfFromPairs(Drawing(c.oldEntities)), DxfFromPairs(Drawing(c.newEntities)), kPairByGeometry),
                  c.counts)
            << c.what;
    }
}

TEST_F(GeometricPairing, TheOnlyPairsInTheResultFileAreThoseOfItsOwnComparison)
{
    const std::string rev1 = Sample("plan-rev1.dxf");
    const std::string renumbered = RenumberedDxf(rev1);
    Compare(rev1, renumbered, kPairByGeometry);
    const std::string afterGeometry = ReadBytes(dir.File("cmp.txt"));
    // Every entity is paired, after the counts, one line each.
    const size_t pairs = afterGeometry.find("[PAIR]");
    ASSERT_NE(pairs, std::string::npos);
    EXPECT_LT(afterGeometry.find("[COUNT]"), pairs);
    EXPECT_EQ(std::count(afterGeometry.begin() + pairs, afterGeometry.end(), '='), 19);
    // The line 111 is paired with the renumbered line.
    const std::string counterpart = U(ReadResultPair(_T("111"), ResultPath().c_str()));
    EXPECT_NE(counterpart, "111");
    EXPECT_NE(renumbered.find("  0\r\nLINE\r\n  5\r\n" + counterpart + "\r\n"), std::string::npos) << counterpart;

    // A comparison by handle in the same file leaves none of them behind.
    WriteBytes(dir.File("old.dxf"), rev1);
    oldDb = LoadDrawing(dir.File("old.dxf"));
    newDb = LoadDrawing(dir.File("old.dxf"));
    Setting(SETTING_MATCH, kPairByHandle);
    ASSERT_TRUE(oldDb && newDb);
    EXPECT_TRUE(CompareDrawings(oldDb.get(), newDb.get(), EnabledTypeSet(), ResultPath().c_str()));
    EXPECT_EQ(ReadBytes(dir.File("cmp.txt")).find("[PAIR]"), std::string::npos);
    EXPECT_EQ(ReadResultPair(_T("111"), ResultPath().c_str()), _T(""));
}

TEST_F(GeometricPairing, OnlyMatchOnePairsByGeometry)
{
    const std::string rev1 = Sample("plan-rev1.dxf");
    const std::string renumbered = RenumberedDxf(rev1);
    struct Case {
        int setting;
        Counts counts;
    };
    for (const Case& c : std::vector<Case>{{0, {0, 19, 19}}, {1, {0, 0, 0}}, {2, {0, 19, 19}}, {-1, {0, 19, 19}}}) {
        EXPECT_EQ(Compare(rev1, renumbered, c.setting), c.counts) << c.setting;
    }
}

TEST_F(GeometricPairing, AnUnrelatedPairOfDrawingsIsToldApartFromARevision)
{
    const std::string rev1 = Sample("plan-rev1.dxf");
    Compare(rev1, Sample("plan-rev2.dxf"), kPairByHandle);
    EXPECT_FALSE(DrawingsLookUnrelated(oldDb.get(), newDb.get()));
    Compare(rev1, RenumberedDxf(rev1), kPairByHandle);
    EXPECT_TRUE(DrawingsLookUnrelated(oldDb.get(), newDb.get()));
}

TEST_F(GeometricPairing, EverySharedDrawingRenumberedComparesWithItselfAsUnchanged)
{
    std::vector<std::string> files;
    for (const std::string& file : SharedDxfFiles()) {
        const std::string bytes = ReadBytes(file);
        // Binary DXF has no lines to renumber.
        if (bytes.rfind("AutoCAD Binary DXF", 0) == 0 || bytes.size() > 4000000) continue;
        files.push_back(file);
    }
    if (files.empty()) GTEST_SKIP() << "no shared ASCII drawings";
    for (const std::string& file : files) {
        const std::string original = ReadBytes(file);
        const Counts counts = Compare(original, RenumberedDxf(original, 0x70000), kPairByGeometry);
        if (counts == Counts{-1, -1, -1}) continue;  // not one this host reads
        EXPECT_EQ(counts, (Counts{0, 0, 0})) << file;
    }
}

}  // namespace
