// DWG files in the console host: OPEN and -CMPDWG read them through the converter, which the
// host's options or the environment can name, and a failure says why on the line after its message.
#include "ConsoleRun.h"
#include "DwgConverterFixtures.h"

#include <gtest/gtest.h>

using namespace console;
using namespace fixtures;

namespace {

constexpr int kRelease = CADPLATFORM_RELEASE;

// Gives each test its own temporary folder and a known converter environment. The hosts inherit
// these variables through fork and execv, so they have to be set in this process before RunHost is
// called.
class DwgConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir.File("tmp"));
        Keep("TMPDIR", dir.File("tmp"));
        Keep("DWGDELTA_DWG_CONVERTER", "");
        Keep("DWGDELTA_DWG_TIMEOUT", "");
        // The length 12 is needed because the literal holds zero bytes: without it the string
        // would end after the six characters of AC1032. With the filler the file is 312 bytes
        // long.
        WriteBytes(dir.File("bad.dwg"), std::string("AC1032\0\0\0\0\0\x01", 12) + std::string(300, '\x2e'));
    }
    void TearDown() override
    {
        // Values go back in the order they were saved, so a name should be given to Keep only once
        // per test; a second entry would restore the test's own value last.
        for (const auto& [name, value] : saved) {
            if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    // Sets a variable for the hosts this test starts (empty: unset), the old value back afterwards.
    void Keep(const std::string& name, const std::string& value)
    {
        // The old value is copied before the variable changes, because setenv may invalidate the
        // pointer from getenv. The flag tells a variable that was unset from one that was set but
        // empty.
        const char* old = std::getenv(name.c_str());
        saved.emplace_back(name, std::make_pair(old != nullptr, old ? std::string(old) : std::string()));
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
    }
    // Only the result base folder may be left in the temporary folder, never a conversion.
    void ExpectNoConversionLeft()
    {
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test.
        for (const std::string& name : Entries(dir.File("tmp"))) EXPECT_EQ(name.rfind("dwgdelta-dwg-", 0), std::string::npos) << name;
    }

    ScratchDir dir;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

TEST_F(DwgConsole, OpenAndCompareGiveTheReasonOnTheLineAfterTheirMessage)
{
    const std::string bad = dir.File("bad.dwg");
    const std::string plan = std::string(DWGDELTA_SOURCE_DIR) + "/samples/plan-rev1.dxf";
    const std::string pidFile = dir.File("child.pid");
    // An empty environment field means the variable is unset for that case. In the third case both
    // sources name a converter: the silent one's reason must appear, where the environment's would
    // have given exit status 4.
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string environment;  // DWGDELTA_DWG_CONVERTER
        std::string reason;
    } cases[] = {
        {"a converter named by the option", {"--dwg-converter", FakeConverter("fail")}, "",
         "failed (exit status 4): fake converter: the drawing's header is bad."},
        {"a converter named by the environment", {}, FakeConverter("crash"), "crashed (signal 11"},
        {"the option before the environment", {"--dwg-converter", FakeConverter("silent")}, FakeConverter("fail"), "wrote no DXF file"},
        {"a time limit by the option", {"--dwg-timeout", "1", "--dwg-converter", FakeConverter("hang", "'" + pidFile + "' {input} {output}")}, "",
         "ran longer than its time limit of 1 s and was stopped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set directly rather than through Keep: SetUp has already saved the outer value, so
        // TearDown restores it whatever the cases leave behind.
        if (c.environment.empty()) unsetenv("DWGDELTA_DWG_CONVERTER");
        else setenv("DWGDELTA_DWG_CONVERTER", c.environment.c_str(), 1);
        std::vector<std::string> arguments = {"--load", ModulePath(kRelease)};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // The bad file is met twice, by OPEN and as drawing 2 of -CMPDWG. The sample comes first
        // so that the comparison gets past drawing 1 and fails on the DWG.
        HostRun run = RunHost(kRelease, "OPEN\n" + bad + "\n-CMPDWG\n" + plan + "\n" + bad + "\n", arguments);
        // The expected text runs across the line break, which pins the converter's reason to the
        // line directly after the message.
        EXPECT_TRUE(Holds(run.output, "\nCannot open drawing \"" + bad + "\": eDwgNotSupported\nThe DWG converter ")) << run.output;
        EXPECT_TRUE(Holds(run.output, "Open file " + bad + " failed.\nPlease ensure it can be read and compatible with current AutoCAD "
                                      "version.\nThe DWG converter "))
            << run.output;
        // One reason from OPEN and one from -CMPDWG; a single hit would mean that one of them kept
        // it to itself.
        EXPECT_EQ(Count(run.output, c.reason), 2u) << run.output;
        EXPECT_EQ(run.status, 1) << "the failed OPEN fails the script";
        ExpectNoConversionLeft();
    }
}

TEST_F(DwgConsole, ADwgOpensAndComparesWithLibreDwg)
{
    const std::string drawing = SharedDrawings() + "/libredwg/example_2018.dwg";
    if (!std::filesystem::exists(drawing)) GTEST_SKIP() << "no shared drawings";
    REQUIRE_DWG_CONVERTER();
    HostRun run = RunHost(kRelease, "OPEN\n" + drawing + "\nZOOM E\n-CMPDWG\n" + drawing + "\n" + drawing + "\n", {"--load", ModulePath(kRelease)});
    EXPECT_FALSE(Holds(run.output, "Cannot open")) << run.output;
    // The drawing is compared with itself, so any count other than zero would come from reading
    // the same file differently twice.
    EXPECT_TRUE(Holds(run.output, "0 modified, 0 deleted, 0 added.")) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    ExpectNoConversionLeft();
}

TEST_F(DwgConsole, ATimeLimitThatIsNoNumberIsRefused)
{
    // Covers a word, zero, a negative number and digits with a letter after them. Exit status 2
    // sets a refused option apart from the 1 of a script that failed.
    for (const char* value : {"soon", "0", "-5", "3s"}) {
        HostRun run = RunHost(kRelease, "QUIT\n", {"--dwg-timeout", value});
        EXPECT_EQ(run.status, 2) << value;
        EXPECT_TRUE(Holds(run.output, "--dwg-timeout SECONDS")) << run.output;
    }
}

}  // namespace
