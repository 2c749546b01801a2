#include "ConsoleRun.h"
#include "DrawingFixtures.h"
#include "FifoGuard.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace console;

namespace {

constexpr int kRelease = CADPLATFORM_RELEASE;
constexpr int kOtherRelease = CADPLATFORM_RELEASE == 15 ? 17 : 15;

TEST(ConsoleHost, LoadsListsUnloadsAndLoadsThePlugInAgain)
{
    const std::string module = ModulePath(kRelease);
    HostRun run = RunHost(kRelease, "ARX\nC\nARX\nU\ndwgdelta" + std::to_string(kRelease) + ".arx\n-CMPDWG\nARX\nL\n" + module +
                                    "\nARX\nC\n",
                      {"--load", module});
    EXPECT_EQ(Count(run.output, "successfully loaded"), 2u) << run.output;
    EXPECT_EQ(Count(run.output, "Group TREVALO_CMP: CMPDWG -CMPDWG CMPSHOW CMPABOUT"), 2u) << "in table order\n" << run.output;
    EXPECT_TRUE(Holds(run.output, "successfully unloaded")) << run.output;
    // Between the two loads the command is unknown; that line makes the script fail.
    EXPECT_TRUE(Holds(run.output, "Unknown command \"-CMPDWG\".")) << run.output;
    EXPECT_EQ(run.status, 1);
}

TEST(ConsoleHost, ScriptThatRunsToItsEndExitsWithZero)
{
    HostRun run = RunHost(kRelease, "arx\n?\nQUIT\nNOSUCHCOMMAND\n", {"--load", ModulePath(kRelease)});
    EXPECT_TRUE(Holds(run.output, ModulePath(kRelease))) << run.output;
    EXPECT_FALSE(Holds(run.output, "NOSUCHCOMMAND")) << "QUIT ends the script";
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST(ConsoleHost, BadModulesAndBadLinesGiveAClearLineAndTheHostGoesOn)
{
    fixtures::ScratchDir dir;
    fixtures::WriteBytes(dir.File("notes.arx"), "this is no module\n");
    struct Case {
        std::string path;
        std::string says;
    } cases[] = {
        {dir.File("missing.arx"), "Unable to load"},
        {dir.File("notes.arx"), "Unable to load"},
        // A shared object without the entry point: the platform's database library.
        {std::string(DWGDELTA_BINARY_DIR) + "/platform/libcadarx" + std::to_string(kRelease) + ".so",
         "no application module"},
        {ModulePath(kOtherRelease), "built for release " + std::to_string(kOtherRelease)},
    };
    for (const Case& c : cases) {
        HostRun run = RunHost(kRelease, "APPLOAD\n" + c.path + "\nFROBNICATE\nARX\nC\n");
        EXPECT_TRUE(Holds(run.output, c.says)) << c.path << "\n" << run.output;
        EXPECT_TRUE(Holds(run.output, "Unknown command \"FROBNICATE\".")) << run.output;
        EXPECT_TRUE(Holds(run.output, "Group CADHOST:")) << "the host went on\n" << run.output;
        EXPECT_FALSE(Holds(run.output, "TREVALO_CMP"));
        EXPECT_EQ(run.status, 1);
    }
}

TEST(ConsoleHost, ADialogCommandEndsAtOnceWithALineInsteadOfWaitingForAClick)
{
    // Nobody can answer a dialog from a script: each dialog command says so and the script goes on.
    for (const char* command : {"CMPDWG", "CMPSHOW", "CMPABOUT"}) {
        SCOPED_TRACE(command);
        HostRun run = RunHost(kRelease, std::string(command) + "\nARX\nC\n", {"--load", ModulePath(kRelease)});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(Count(run.output, "This command shows a dialog, which needs the host window."), 1u) << run.output;
        EXPECT_TRUE(Holds(run.output, "TREVALO_CMP")) << "the next line ran\n" << run.output;
    }
}

TEST(ConsoleHost, EndOfInputInsideAPromptCancelsAndFails)
{
    HostRun run = RunHost(kRelease, "-CMPDWG\n", {"--load", ModulePath(kRelease)});
    EXPECT_TRUE(Holds(run.output, "Path of drawing 1:")) << run.output;
    EXPECT_TRUE(Holds(run.output, "*Cancel*")) << run.output;
    EXPECT_EQ(run.status, 1);
}

// A FIFO named as a drawing, to OPEN and to either prompt of -CMPDWG: refused with the usual line,
// and the script goes on, instead of the host waiting for someone to write to it.
TEST(ConsoleHost, AFifoNamedAsADrawingIsRefusedAndTheHostGoesOn)
{
    fixtures::ScratchDir dir;
    const std::string fifo = dir.File("pipe.dwg");
    ASSERT_TRUE(fixtures::MakeFifo(fifo));
    fixtures::WriteBytes(dir.File("settings.ini"), "[CMP]\nTempPath=" + dir.Path() + "\n");
    const std::string module = dir.File("dwgdelta.arx");
    std::filesystem::copy_file(ModulePath(kRelease), module);
    const std::string plan = std::string(DWGDELTA_SOURCE_DIR) + "/samples/plan-rev1.dxf";
    const struct {
        const char* what;
        std::string script;
        std::string refusal;
    } cases[] = {
        {"OPEN", "OPEN\n" + fifo + "\nARX\n?\n", "Cannot open drawing \"" + fifo + "\""},
        {"drawing 1", "-CMPDWG\n" + fifo + "\n" + plan + "\nARX\n?\n", "Open file " + fifo + " failed."},
        {"drawing 2", "-CMPDWG\n" + plan + "\n" + fifo + "\nARX\n?\n", "Open file " + fifo + " failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostRun run;
        EXPECT_TRUE(fixtures::ReturnsWhileFifoWaits(fifo, [&] { run = RunHost(kRelease, c.script, {"--load", module}); }))
            << "the host waited on the FIFO";
        EXPECT_TRUE(Holds(run.output, c.refusal)) << run.output;
        EXPECT_TRUE(Holds(run.output, module)) << "the script went on after the refusal: " << run.output;
        EXPECT_FALSE(std::filesystem::exists(dir.File("compare_pipe_dwg"))) << "nothing is written";
    }
}

TEST(ConsoleHost, SettingsFileLiesBesideTheModuleWhateverItIsCalled)
{
    // The module copied under another name into a folder of its own, with a settings file there
    // that sends results into that folder: the results landing there prove where it was read.
    fixtures::ScratchDir dir;
    const fixtures::TemporaryFolderScope temporaryFolder(dir);  // the host's default base folder goes there
    const std::string module = dir.File("any-name.arx");
    std::filesystem::copy_file(ModulePath(kRelease), module);
    std::filesystem::create_directory(dir.File("results"));
    fixtures::WriteBytes(dir.File("settings.ini"), "[CMP]\nTempPath=" + dir.File("results") + "\n");
    fixtures::WriteBytes(dir.File("plan.dxf"), fixtures::DxfFromPairs(R"(
  0 SECTION
  2 ENTITIES
  0 LINE
  5 40
  8 0
 10 0.0
 20 0.0
 30 0.0
 11 1.0
 21 1.0
 31 0.0
  0 ENDSEC
  0 EOF
)"));
    HostRun run = RunHost(kRelease, "-CMPDWG\n" + dir.File("plan.dxf") + "\n" + dir.File("plan.dxf") + "\n", {"--load", module});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(dir.File("results/compare_plan_dxf/cmp.txt"))) << run.output;
}

}  // namespace
