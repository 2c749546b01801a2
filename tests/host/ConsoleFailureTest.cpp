// A comparison that fails in the headless host says why and fails the script: the host's exit
// status is 1 (a drawing that does not exist, one that cannot be read, a result that cannot be
// saved, no result folder of the user's own, not enough memory), and the lines after it still run.
#include "ConsoleRun.h"
#include "DrawingFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace console;

namespace {

constexpr int kRelease = CADPLATFORM_RELEASE;

std::string Sample(const std::string& name)
{
    return std::string(DWGDELTA_SOURCE_DIR) + "/samples/" + name;
}

// Lines enough that loading the drawing takes tens of megabytes.
std::string LargeDrawing(unsigned lines)
{
    std::string dxf = "  0\nSECTION\n  2\nENTITIES\n";
    char handle[16];
    for (unsigned i = 0; i < lines; ++i) {
        std::snprintf(handle, sizeof handle, "%X", 0x40 + i);
        dxf += std::string("  0\nLINE\n  5\n") + handle + "\n  8\n0\n 10\n0.0\n 20\n" + std::to_string(i) +
               "\n 30\n0.0\n 11\n1.0\n 21\n" + std::to_string(i) + "\n 31\n0.0\n";
    }
    return dxf + "  0\nENDSEC\n  0\nEOF\n";
}

class ConsoleFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = dir.File("dwgdelta.arx");
        std::filesystem::copy_file(ModulePath(kRelease), module);
        std::filesystem::create_directory(dir.File("results"));
        UseTempPath(dir.File("results"));
    }
    void UseTempPath(const std::string& folder) const
    {
        fixtures::WriteBytes(dir.File("settings.ini"), "[CMP]\nTempPath=" + folder + "\n");
    }
    // -CMPDWG of the two drawings, then a line that lists the modules: it runs when the host went on.
    std::string Script(const std::string& drawing1, const std::string& drawing2) const
    {
        return "-CMPDWG\n" + drawing1 + "\n" + drawing2 + "\nARX\n?\n";
    }

    fixtures::ScratchDir dir;
    const fixtures::TemporaryFolderScope temporaryFolder{dir};
    std::string module;
};

TEST_F(ConsoleFailure, AFailedComparisonSaysWhyAndEndsTheHostWithStatusOne)
{
    const std::string plan1 = Sample("plan-rev1.dxf"), plan2 = Sample("plan-rev2.dxf");
    fixtures::WriteBytes(dir.File("broken.dxf"), "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n");
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string drawing1, drawing2;
        std::string says;
    } cases[] = {
        {"drawing 2 does not exist", [] {}, plan1, dir.File("missing.dxf"),
         "\nDrawing " + dir.File("missing.dxf") + " does not exist."},
        {"drawing 1 does not exist", [] {}, dir.File("missing.dxf"), plan2,
         "\nDrawing " + dir.File("missing.dxf") + " does not exist."},
        {"a drawing cannot be read", [] {}, dir.File("broken.dxf"), plan2,
         "Open file " + dir.File("broken.dxf") + " failed."},
        {"the result cannot be saved",
         [&] {
             std::filesystem::create_directory(dir.File("elsewhere"));
             std::filesystem::create_directory_symlink(dir.File("elsewhere"), dir.File("results/compare_plan-rev1_dxf"));
         },
         plan1, plan2, "Save result file failed.\n" + dir.File("results/compare_plan-rev1_dxf/") + " is a link"},
        {"no result folder of the user's own",
         [&] {
             UseTempPath("");
             // Both defaults taken by files (the shared one was made by the runs before).
             for (const std::string& taken : {dir.File("tmp/kedoCmp"), dir.File("tmp/kedoCmp-" + std::to_string(getuid()))}) {
                 std::filesystem::remove_all(taken);
                 fixtures::WriteBytes(taken, "a file");
             }
         },
         plan1, plan2, "No result folder of your own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const HostRun run = RunHost(kRelease, Script(c.drawing1, c.drawing2), {"--load", module});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(Holds(run.output, c.says)) << run.output;
        EXPECT_FALSE(Holds(run.output, "modified,")) << "nothing is shown\n" << run.output;
        EXPECT_TRUE(Holds(run.output, module + "\n")) << "the host went on\n" << run.output;
    }
    // The same script with drawings that compare: status 0.
    UseTempPath(dir.File("results"));
    std::filesystem::remove(dir.File("results/compare_plan-rev1_dxf"));
    const HostRun good = RunHost(kRelease, Script(plan1, plan2), {"--load", module});
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_TRUE(Holds(good.output, "9 modified, 1 deleted, 2 added.")) << good.output;
}

// Under an address-space limit a comparison runs out of memory while reading or comparing: the
// host says so, goes on with the script and ends with status 1; it is never ended by a signal.
// The limits run from one the host barely starts under to one it may compare under.
TEST_F(ConsoleFailure, ARunOutOfMemoryEndsTheComparisonNotTheHost)
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer maps terabytes of shadow memory at start: no host starts under these
    // limits. The failed allocations themselves are injected in the job tests, which it does run.
    GTEST_SKIP() << "an address-space limit leaves the address sanitizer no room";
#endif
    fixtures::WriteBytes(dir.File("big.dxf"), LargeDrawing(300000));
    const std::string script = Script(dir.File("big.dxf"), Sample("plan-rev1.dxf"));
    int outOfMemory = 0;
    for (rlim_t megabytes : {192, 256, 320, 384, 512, 768}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB of address space");
        const HostRun run = RunHost(kRelease, script, {"--load", module}, megabytes << 20);
        EXPECT_LT(run.status, 128) << "ended by a signal\n" << run.output;
        if (!Holds(run.output, "Command: -CMPDWG")) continue;  // too little to start the host at all
        const bool saysMemory = Holds(run.output, "Not enough memory to compare " + dir.File("big.dxf")) ||
                                Holds(run.output, "Not enough memory to load " + dir.File("big.dxf"));
        if (!saysMemory) continue;
        ++outOfMemory;
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(Holds(run.output, module + "\n")) << "the host went on\n" << run.output;
        // Nothing half-written: no result, or (when only showing it ran out) one whole.
        const std::string folder = dir.File("results/compare_big_dxf/");
        if (std::filesystem::exists(folder)) {
            EXPECT_TRUE(std::filesystem::exists(folder + "compare1.dwg") && std::filesystem::exists(folder + "compare2.dwg"));
            EXPECT_TRUE(Holds(fixtures::ReadBytes(folder + "cmp.txt"), "[COUNT]\nDIFF="))
                << fixtures::ReadBytes(folder + "cmp.txt").substr(0, 200);
        }
    }
    EXPECT_GT(outOfMemory, 0) << "no limit made the comparison run out of memory";
}

}  // namespace
