// An allocation that fails anywhere in a comparison ends it with "Not enough memory to compare ..."
// (or, while a drawing is read, the open failure that says the memory ran out), leaves the earlier
// result whole, and returns: the process lives on. The failures are injected: this test program's
// own operator new fails the allocation it is told to.
#include "JobFixture.h"
#include "DrawingFixtures.h"
#include "engine/EntityChanges.h"
#include "engine/EntityComparison.h"

#include <dbmain.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<long> g_failing{-1};  // the allocation that fails, counted from the arming

void* Allocate(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed)) {
        const long number = g_allocations.fetch_add(1, std::memory_order_relaxed);
        if (number == g_failing.load(std::memory_order_relaxed)) throw std::bad_alloc();
    }
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
// The nothrow forms too: the replaced delete frees what any of them gave.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

using namespace fixtures;
using namespace jobs;

namespace {

// Counts the allocations of a scope, failing the one numbered `failing` (none when negative).
class InjectedFailure {
public:
    explicit InjectedFailure(long failing)
    {
        g_allocations = 0;
        g_failing = failing;
        g_counting = true;
    }
    ~InjectedFailure()
    {
        g_counting = false;
        g_failing = -1;
    }
    static long Count() { return g_allocations.load(); }
};

// Notes how many allocations were made when the comparison pass started and ended: its progress
// lines are printed then.
class ProgressWatchingCommandLine : public ScriptedCommandLine {
public:
    long passStart = -1, passEnd = -1;
    void print(const TString& text) override
    {
        const std::string line = U(text);
        if (line.find("Comparing, please wait... 0%") != std::string::npos && passStart < 0) passStart = InjectedFailure::Count();
        if (line.find("Comparing, please wait... 100%") != std::string::npos) passEnd = InjectedFailure::Count();
        ScriptedCommandLine::print(text);
    }
};

class OutOfMemory : public JobTest {
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        arx::SetCommandLine(&watching);
    }

    // Each file of the result folder by name, as its size and a hash of its bytes.
    std::map<std::string, std::string> ResultFiles() const
    {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder(), error)) {
            const std::string bytes = ReadBytes(entry.path().string());
            files[entry.path().filename().string()] =
                std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>()(bytes));
        }
        return files;
    }
    std::set<std::string> BaseFolder() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(results())) names.insert(entry.path().filename().string());
        return names;
    }

    ProgressWatchingCommandLine watching;
};

TEST_F(OutOfMemory, AnyFailedAllocationEndsTheComparisonWithAWordAndLeavesTheEarlierResult)
{
    const std::string plan1 = Sample("plan-rev1.dxf"), plan2 = Sample("plan-rev2.dxf");
    const std::string saidMemory = "Not enough memory to compare " + plan1 + " with " + plan1 + ".";
    const TString drawing = T(plan1);  // made before any failure is armed
    ASSERT_TRUE(Compare(plan1, plan1)) << watching.printed;
    const auto revision = ResultFiles();
    auto restoreEarlier = [&] {
        ASSERT_TRUE(Compare(plan1, plan2)) << watching.printed;
        acDocManager->closeAll();
    };
    restoreEarlier();
    const auto earlier = ResultFiles();

    // How many allocations the run makes, and where its comparison pass lies among them.
    long total = 0;
    watching.passStart = watching.passEnd = -1;
    {
        InjectedFailure counting(-1);
        ASSERT_TRUE(RunCompareJob(drawing.c_str(), drawing.c_str(), true));
        total = InjectedFailure::Count();
    }
    ASSERT_GT(watching.passStart, 0);
    ASSERT_GT(watching.passEnd, watching.passStart);
    acDocManager->closeAll();
    restoreEarlier();

    // Every allocation at the ends of the pass (its last progress line among them), every fifth
    // within it, and some of everything else, from reading the drawings to showing the result.
    std::set<long> failing;
    for (long number = watching.passStart; number <= watching.passEnd; number += 5) failing.insert(number);
    for (long number = watching.passStart - 10; number <= watching.passStart + 10; ++number) failing.insert(number);
    for (long number = watching.passEnd - 10; number <= watching.passEnd + 30; ++number) failing.insert(number);
    for (long step = 0; step < 60; ++step) failing.insert(total * step / 60);
    for (long number : failing) {
        SCOPED_TRACE("allocation " + std::to_string(number) + " of " + std::to_string(total) + " fails");
        watching.printed.clear();
        bool compared = false;
        {
            InjectedFailure failure(number);
            try {
                compared = RunCompareJob(drawing.c_str(), drawing.c_str(), true);
            } catch (const std::bad_alloc&) {
                ADD_FAILURE() << "the allocation failure left the job";
            }
        }
        acDocManager->closeAll();
        if (compared) {
            EXPECT_EQ(ResultFiles(), revision);
            restoreEarlier();
            continue;
        }
        const bool saysMemory = watching.printed.find(saidMemory) != std::string::npos ||
                                (watching.printed.find("Open file ") != std::string::npos &&
                                 watching.printed.find("Not enough memory to load") != std::string::npos);
        EXPECT_TRUE(saysMemory) << watching.printed;
        const auto after = ResultFiles();
        EXPECT_TRUE(after == earlier || after == revision) << "half a result";
        if (after == revision) restoreEarlier();  // only showing it failed
    }
    // What a failure left (a staging folder it could not remove) goes with the next run.
    restoreEarlier();
    EXPECT_EQ(BaseFolder(), std::set<std::string>{"compare_plan-rev1_dxf"});
}

// The tools list a modified entity's changes through the comparison's own verdict: a failed
// allocation there must not leave either entity open, or the next open of it fails.
TEST_F(OutOfMemory, ListingChangesLeavesNoEntityOpenWhenAnAllocationFails)
{
    auto oldDb = LoadDrawing(Sample("plan-rev1.dxf"));
    auto newDb = LoadDrawing(Sample("plan-rev2.dxf"));
    ASSERT_TRUE(oldDb && newDb);
    // The polyline: its vertices are opened and closed too.
    AcDbObjectId oldId, newId;
    ASSERT_EQ(oldDb->getAcDbObjectId(oldId, false, AcDbHandle(0x170)), Acad::eOk);
    ASSERT_EQ(newDb->getAcDbObjectId(newId, false, AcDbHandle(0x170)), Acad::eOk);
    long total = 0;
    {
        std::vector<GroupChange> changes;
        InjectedFailure counting(-1);
        ASSERT_EQ(ListEntityChanges(oldId, newId, changes), kCompareModified);
        total = InjectedFailure::Count();
    }
    ASSERT_GT(total, 0);
    for (long number = 0; number < total; ++number) {
        SCOPED_TRACE("allocation " + std::to_string(number) + " of " + std::to_string(total) + " fails");
        {
            std::vector<GroupChange> changes;
            InjectedFailure failure(number);
            try {
                ListEntityChanges(oldId, newId, changes);
            } catch (const std::bad_alloc&) {
                // The caller's to handle; what matters is what it leaves open.
            }
        }
        for (const AcDbObjectId& id : {oldId, newId}) {
            AcDbEntity* entity = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForWrite), Acad::eOk);
            entity->close();
        }
    }
}

}  // namespace
