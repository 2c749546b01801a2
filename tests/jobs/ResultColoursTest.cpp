// What the two result drawings show, read back from the result folder: every model-space entity in
// the colour of its status (modified, deleted, added, grey unchanged) once its colours are resolved
// by layer, by block and through nested blocks, so that no reference shows another's status
// through a block they share and no entity's own colour passes for a status.
#include "DrawingFixtures.h"
#include "JobFixture.h"
#include "ShownColours.h"

#include "jobs/CompareJob.h"
#include "resultfile/ResultFile.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>
#include <dbents.h>
#include <dbsymtb.h>
#include <hostapp.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

// Upper-case hex without leading zeros, so 0x120 gives "120". Faults() and the tests look these
// strings up among the handles read from cmp.txt, so the two spellings must agree exactly.
std::string HandleText(uint64_t handle)
{
    // A 64-bit value takes at most 16 hex digits, so with the terminator 17 characters are needed.
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    return text;
}

std::string Describe(const std::set<int>& colours)
{
    std::string text = "{";
    // The text starts as the lone brace, so a size above 1 means a colour is already there: {2,
    // 252} gets one comma, and an empty set gives "{}".
    for (int colour : colours) text += (text.size() > 1 ? ", " : "") + std::to_string(colour);
    return text + "}";
}

// Compare() here hides the fixture's own, which returns a bool: these tests need the folder to
// read the result back from.
class ResultColours : public jobs::JobTest {
protected:
    // The result folder of the comparison, or empty when the job failed.
    std::string Compare(const std::string& drawing1, const std::string& drawing2)
    {
        if (!RunCompareJob(T(drawing1).c_str(), T(drawing2).c_str(), false)) {
            ADD_FAILURE() << commandLine.printed;
            return "";
        }
        // The base is passed with its separator, and callers append file names straight to what
        // comes back.
        return U(ResultFolderFor(T(drawing1).c_str(), T(results() + "/")));
    }

    std::set<std::string> Handles(const std::string& folder, const TCHAR* section)
    {
        std::set<std::string> handles;
        for (const ResultRow& row : ReadResultSection(section, T(folder + "cmp.txt").c_str())) handles.insert(U(row.handle));
        return handles;
    }

    // Every model-space entity of both result drawings against its status: the faults, a few of
    // them, and how many entities were checked.
    std::vector<std::string> Faults(const std::string& folder, size_t& checked)
    {
        // The expected statuses come from the job's own result file, so Faults() checks that the
        // drawings agree with cmp.txt, not that cmp.txt is right.
        const std::set<std::string> modified = Handles(folder, RESULT_SECTION_DIFF);
        const std::set<std::string> deleted = Handles(folder, RESULT_SECTION_DELETE);
        const std::set<std::string> added = Handles(folder, RESULT_SECTION_ADD);
        std::vector<std::string> faults;
        size_t count = 0;
        for (const char* name : {"compare1.dwg", "compare2.dwg"}) {
            // Index 7 is the digit in both names: "compare1.dwg" has '1' there and "compare2.dwg"
            // has '2'.
            const bool old = name[7] == '1';
            auto db = LoadDrawing(folder + name);
            // A drawing that does not load is itself a fault; otherwise it would add no entities
            // and pass as correct.
            if (!db) return {std::string("cannot read ") + name};
            ShownColours shown(*db);
            for (const AcDbObjectId& id : shown.modelSpace()) {
                const std::string handle = HandleText(id.handle().value());
                // A modified entity is expected in its colour in both drawings, a deleted one only
                // in the first and an added one only in the second. Whatever matches none of these
                // must be grey.
                int expected = kUnchangedColour;
                if (modified.count(handle)) expected = 2;
                else if (old && deleted.count(handle)) expected = 1;
                else if (!old && added.count(handle)) expected = 3;
                const std::set<int> colours = shown.of(id);
                // Added to the caller's total and not reset here, so the caller starts it at zero
                // and can sum over several comparisons.
                ++checked;
                // The whole set must match: an entity that shows its status colour together with
                // another, as {2, 252}, is a fault, and so is one that shows no colour at all.
                if (colours == std::set<int>{expected}) continue;
                // Counting goes on after the tenth fault while the listing stops: 13 faults give
                // ten lines and then "and 3 more".
                if (++count > 10) continue;
                faults.push_back(std::string(name) + " " + handle + " (" + id.objectClass()->nameUtf8() + ") shows " +
                                 Describe(colours) + ", not " + std::to_string(expected));
            }
        }
        if (count > 10) faults.push_back("and " + std::to_string(count - 10) + " more");
        return faults;
    }

    static constexpr int kUnchangedColour = 252;
};

std::string Samples()
{
    return std::string(DWGDELTA_SOURCE_DIR) + "/samples/";
}

TEST_F(ResultColours, TheSamplesShowEveryEntityInItsStatusColourAndEachDoorInItsOwn)
{
    const std::string folder = Compare(Samples() + "plan-rev1.dxf", Samples() + "plan-rev2.dxf");
    ASSERT_FALSE(folder.empty());
    size_t checked = 0;
    EXPECT_EQ(Faults(folder, checked), std::vector<std::string>{});
    // A walk that found no entities would report no faults either, so the number checked is pinned
    // too.
    EXPECT_EQ(checked, 19u + 20u) << "the plan's 19 entities and its revision's 20";

    // The four doors share one block: 120 and 123 unchanged, 126 modified (its number), 200 added.
    struct Door {
        // These handles and colours are written out by hand, so unlike Faults() this part also
        // fails when cmp.txt gives a door the wrong status.
        uint64_t handle;
        int old, now;  // -1: not in that drawing
    } doors[] = {{0x120, 252, 252}, {0x123, 252, 252}, {0x126, 2, 2}, {0x200, -1, 3}};
    auto oldDb = LoadDrawing(folder + "compare1.dwg");
    auto newDb = LoadDrawing(folder + "compare2.dwg");
    ASSERT_TRUE(oldDb && newDb);
    ShownColours oldShown(*oldDb), newShown(*newDb);
    for (const Door& door : doors) {
        SCOPED_TRACE(HandleText(door.handle));
        AcDbObjectId id;
        // Door 200 has no counterpart in the first drawing, so looking it up there would fail the
        // assertion.
        if (door.old >= 0) {
            ASSERT_EQ(oldDb->getAcDbObjectId(id, false, AcDbHandle(door.handle)), Acad::eOk);
            EXPECT_EQ(oldShown.of(id), std::set<int>{door.old});
        }
        ASSERT_EQ(newDb->getAcDbObjectId(id, false, AcDbHandle(door.handle)), Acad::eOk);
        EXPECT_EQ(newShown.of(id), std::set<int>{door.now});
    }
}

// The model-space references of a drawing, by the definition they place, with whether that
// definition holds references of its own.
struct ReferenceGroup {
    // Not empty for any group in the map, since a group is created by adding its first reference;
    // the test below relies on this when it takes element 0.
    std::vector<AcDbObjectId> references;
    bool nested = false;
};

std::map<AcDbObjectId, ReferenceGroup> ReferencesByDefinition(AcDbDatabase& db)
{
    std::map<AcDbObjectId, ReferenceGroup> groups;
    ShownColours walk(db);
    for (const AcDbObjectId& id : walk.modelSpace()) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        if (AcDbBlockReference* reference = AcDbBlockReference::cast(entity)) {
            groups[reference->blockTableRecord()].references.push_back(id);
        }
        // Closed whether or not it is a block reference: the test opens some of these entities for
        // write afterwards.
        entity->close();
    }
    for (auto& [definition, group] : groups) {
        AcDbBlockTableRecord* record = nullptr;
        // A definition that cannot be opened keeps its references and counts as not nested.
        if (acdbOpenObject(record, definition, AcDb::kForRead) != Acad::eOk) continue;
        AcDbBlockTableRecordIterator* raw = nullptr;
        record->newIterator(raw);
        record->close();
        std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
        // One nested reference settles the question, so the walk stops there. The class is read
        // from the id, without opening the entity.
        for (; it && !it->done() && !group.nested; it->step()) {
            AcDbObjectId id;
            if (it->getEntityId(id) == Acad::eOk) group.nested = id.objectClass()->isDerivedFrom(AcDbBlockReference::desc());
        }
    }
    return groups;
}

// Real drawings whose references share a definition or nest: one reference of the most telling
// definition is modified (its colour), another erased and a text added, and both results checked.
TEST_F(ResultColours, RealDrawingsWithSharedAndNestedBlocksShowEveryEntityInItsStatusColour)
{
    size_t checked = 0;
    int drawings = 0, nested = 0;
    for (const std::string& file : SharedDxfFiles()) {
        auto edited = LoadDrawing(file);
        if (!edited) continue;
        const std::map<AcDbObjectId, ReferenceGroup> groups = ReferencesByDefinition(*edited);
        const ReferenceGroup* chosen = nullptr;
        for (const auto& [definition, group] : groups) {
            // Nesting outweighs any ordinary number of references: a nested definition placed once
            // ranks 1000001, a flat one placed 40 times ranks 40. A flat definition placed only
            // once is passed over, as no other reference shares it.
            const auto rank = [](const ReferenceGroup& g) { return (g.nested ? 1000000 : 0) + g.references.size(); };
            if ((group.nested || group.references.size() > 1) && (!chosen || rank(group) > rank(*chosen))) chosen = &group;
        }
        if (!chosen) continue;
        SCOPED_TRACE(file);
        ++drawings;
        nested += chosen->nested;
        uint64_t modified = 0, erased = 0;
        {
            AcDbEntity* reference = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(reference, chosen->references[0], AcDb::kForWrite), Acad::eOk);
            // Picks a colour other than the present one, 6 for an entity already 5 and 5 for the
            // rest, so the edit is a real difference.
            ASSERT_EQ(reference->setColorIndex(reference->colorIndex() == 5 ? 6 : 5, false), Acad::eOk);
            modified = chosen->references[0].handle().value();
            reference->close();
        }
        // A nested definition may be chosen with a single reference. Then nothing is erased, and
        // erased stays 0 to skip the check of the DELETE section.
        if (chosen->references.size() > 1) {
            AcDbEntity* reference = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(reference, chosen->references[1], AcDb::kForWrite), Acad::eOk);
            ASSERT_EQ(reference->erase(), Acad::eOk);
            erased = chosen->references[1].handle().value();
            reference->close();
        }
        {
            AcDbBlockTable* table = nullptr;
            ASSERT_EQ(edited->getSymbolTable(table, AcDb::kForRead), Acad::eOk);
            AcDbBlockTableRecord* space = nullptr;
            ASSERT_EQ(table->getAt(ACRX_T("*Model_Space"), space, AcDb::kForWrite), Acad::eOk);
            table->close();
            // The pointer owns the text until the append succeeds, so a failed assertion frees it.
            // After that the database owns it, and it is released and only closed.
            auto text = std::make_unique<AcDbText>(AcGePoint3d(1, 2, 0), ACRX_T("added"), AcDbObjectId::kNull, 2.5);
            AcDbObjectId id;
            ASSERT_EQ(space->appendAcDbEntity(id, text.get()), Acad::eOk);
            text.release()->close();
            space->close();
        }
        const std::string editedPath = dir.File("edited" + std::filesystem::path(file).extension().string());
        ASSERT_EQ(edited->saveAs(T(editedPath).c_str()), Acad::eOk);
        // The handles needed later were copied out as plain numbers, so the edited database can go
        // before the job reads the saved file.
        edited.reset();

        const std::string folder = Compare(file, editedPath);
        ASSERT_FALSE(folder.empty());
        // The shared definition really is placed by references of different statuses.
        EXPECT_TRUE(Handles(folder, RESULT_SECTION_DIFF).count(HandleText(modified)));
        if (erased) {
            EXPECT_TRUE(Handles(folder, RESULT_SECTION_DELETE).count(HandleText(erased)));
        }
        EXPECT_EQ(Faults(folder, checked), std::vector<std::string>{});
    }
    if (drawings == 0) GTEST_SKIP() << "no shared drawing with shared or nested blocks";
    EXPECT_GT(nested, 0) << "none of the drawings nests its blocks";
    // The total over all drawings compared, a floor against a run that passes because it looked at
    // almost nothing.
    EXPECT_GT(checked, 1000u);
}

}  // namespace
