// Comparisons of drawings of the same file name at once, in host processes of their own: they share
// one result folder, and each must leave it whole (all three files of one run) and print its own
// counts, never another run's.
#include "ConsoleRun.h"
#include "DrawingFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace console;

namespace {

constexpr int kRelease = CADPLATFORM_RELEASE;
constexpr int kRuns = 8;

std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::string Line(unsigned handle, double y, double length)
{
    return "  0\nLINE\n  5\n" + Hex(handle) + "\n  8\n0\n 10\n0.0\n 20\n" + std::to_string(y) + "\n 30\n0.0\n 11\n" +
           std::to_string(length) + "\n 21\n" + std::to_string(y) + "\n 31\n0.0\n";
}

// Run k's pair: its old drawing has lines 0 .. k-1 longer than the new one's (k modified) and a
// line of its own (1 deleted, handle 100 + k); the new one has a line of its own (1 added, 200 + k).
// Both drawings are named plan.dxf, so every run writes the result folder compare_plan_dxf.
std::string RunDrawing(int run, bool old)
{
    std::string dxf = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$HANDLING\n 70\n1\n  9\n$HANDSEED\n  5\n400\n"
                      "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < kRuns; ++i) dxf += Line(0x40 + i, i, old && i < run ? 2 : 1);
    dxf += old ? Line(0x100 + run, -1, 1) : Line(0x200 + run, -2, 1);
    return dxf + "  0\nENDSEC\n  0\nEOF\n";
}

std::string Counts(int run)
{
    return "\n" + std::to_string(run) + " modified, 1 deleted, 1 added.";
}

class ConcurrentCompare : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = dir.File("dwgdelta.arx");
        std::filesystem::copy_file(ModulePath(kRelease), module);
        std::filesystem::create_directory(dir.File("results"));
        fixtures::WriteBytes(dir.File("settings.ini"), "[CMP]\nTempPath=" + dir.File("results") + "\n");
        for (int run = 0; run < kRuns; ++run) {
            const std::string folder = dir.File("run" + std::to_string(run));
            std::filesystem::create_directories(folder + "/old");
            std::filesystem::create_directories(folder + "/new");
            fixtures::WriteBytes(folder + "/old/plan.dxf", RunDrawing(run, true));
            fixtures::WriteBytes(folder + "/new/plan.dxf", RunDrawing(run, false));
        }
    }

    HostRun Compare(int run)
    {
        const std::string folder = dir.File("run" + std::to_string(run));
        return RunHost(kRelease, "-CMPDWG\n" + folder + "/old/plan.dxf\n" + folder + "/new/plan.dxf\n", {"--load", module});
    }

    // The run whose files the result folder holds: -1 unless all three are the same run's, whole.
    int RunOfResultFolder()
    {
        const std::string folder = dir.File("results/compare_plan_dxf/");
        const std::string result = fixtures::ReadBytes(folder + "cmp.txt");
        const std::string old = fixtures::ReadBytes(folder + "compare1.dwg");
        const std::string added = fixtures::ReadBytes(folder + "compare2.dwg");
        int found = -1;
        for (int run = 0; run < kRuns; ++run) {
            const bool inResult = result.find("[DELETE]\n0=" + Hex(0x100 + run) + "_LINE\n") != std::string::npos &&
                                  result.find("[ADD]\n0=" + Hex(0x200 + run) + "_LINE\n") != std::string::npos &&
                                  result.find("[COUNT]\nDIFF=" + std::to_string(run) + "\nDELETE=1\nADD=1\n") != std::string::npos;
            const bool inDrawings = old.find("  5\n" + Hex(0x100 + run) + "\n") != std::string::npos &&
                                    added.find("  5\n" + Hex(0x200 + run) + "\n") != std::string::npos;
            if (!inResult || !inDrawings) continue;
            if (found >= 0) return -1;
            found = run;
        }
        return found;
    }

    fixtures::ScratchDir dir;
    // The hosts' temporary folder, where the default base folder is made at every job.
    fixtures::TemporaryFolderScope temporaryFolder{dir};
    std::string module;
};

TEST_F(ConcurrentCompare, EachRunPrintsItsOwnCountsAndTheFolderHoldsOneRunWhole)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::future<HostRun>> runs;
        for (int run = 0; run < kRuns; ++run) runs.push_back(std::async(std::launch::async, [this, run] { return Compare(run); }));
        for (int run = 0; run < kRuns; ++run) {
            const HostRun done = runs[run].get();
            EXPECT_EQ(done.status, 0) << done.output;
            EXPECT_TRUE(Holds(done.output, Counts(run))) << "run " << run << " printed: " << done.output;
        }
        EXPECT_GE(RunOfResultFolder(), 0) << "the result folder mixes runs:\n"
                                          << fixtures::ReadBytes(dir.File("results/compare_plan_dxf/cmp.txt"));
    }
}

// While another process holds the result folder, a job waits for it and writes nothing into it; once
// the folder is let go, the job writes its result whole. The lock is the folder's own: no file joins it.
TEST_F(ConcurrentCompare, AJobWaitsForTheFolderAnotherHoldsAndAddsNoFileOfItsOwn)
{
    const std::string folder = dir.File("results/compare_plan_dxf");
    std::filesystem::create_directory(folder);
    const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::future<HostRun> run = std::async(std::launch::async, [this] { return Compare(3); });
    const bool finishedWhileHeld = run.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    const size_t entriesWhileHeld = static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
    ::close(held);
    const HostRun done = run.get();
    EXPECT_FALSE(finishedWhileHeld) << done.output;
    EXPECT_EQ(entriesWhileHeld, 0u);
    EXPECT_EQ(done.status, 0) << done.output;
    EXPECT_TRUE(Holds(done.output, Counts(3))) << done.output;
    EXPECT_EQ(RunOfResultFolder(), 3);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3);
}

}  // namespace
