// A result folder is one run's, whole: what an earlier run, a run that died or a full disk left is
// never shown as part of the next run's result.
#include "DrawingFixtures.h"

#include "jobs/CompareJob.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>
#include <adslib.h>
#include <hostapp.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace fixtures;

namespace {

// Everything the job prints, for the messages a case expects.
class RecordingCommandLine : public arx::CommandLine {
public:
    std::string printed;
    int readReply(const TString&, bool, TString&) override { return RTCAN; }
    void print(const TString& text) override { printed += U(text); }
};

std::string Sample(const std::string& name)
{
    return std::string(DWGDELTA_SOURCE_DIR) + "/samples/" + name;
}

class ResultFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        arx::SetCommandLine(&commandLine);
        SetSettingsFilePath(T(dir.File("settings.ini")).c_str());
        std::filesystem::create_directory(dir.File("results"));
        WriteSetting(SETTING_TEMPPATH, T(results()).c_str());
        std::filesystem::create_directory(dir.File("tmp"));
        previousTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        setenv("TMPDIR", dir.File("tmp").c_str(), 1);
    }
    void TearDown() override
    {
        acDocManager->closeAll();
        arx::SetCommandLine(nullptr);
        if (previousTmp.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", previousTmp.c_str(), 1);
    }

    std::string results() const { return dir.File("results"); }
    // The result folder of the samples' drawing 1, with its separator.
    std::string folder() const { return results() + "/compare_plan-rev1_dxf/"; }
    bool Compare(const std::string& drawing1, const std::string& drawing2)
    {
        return RunCompareJob(T(drawing1).c_str(), T(drawing2).c_str(), false);
    }

    ScratchDir dir;
    RecordingCommandLine commandLine;
    std::string previousTmp;
};

// The first lines of every result file of the samples' result folder.
std::string FileSection(const std::string& folder)
{
    return "[FILE]\nOLD=" + folder + "compare1.dwg\nNEW=" + folder + "compare2.dwg\n";
}

TEST_F(ResultFolder, EachRunStartsItsResultFileAfresh)
{
    const std::string plan1 = Sample("plan-rev1.dxf"), plan2 = Sample("plan-rev2.dxf");
    const std::string noDifference = FileSection(folder()) + "[COUNT]\nDIFF=0\nDELETE=0\nADD=0\n";
    struct Case {
        const char* what;
        std::string earlier;  // planted as cmp.txt before the run; empty: an earlier run's own
    } cases[] = {
        {"an earlier run found more differences", ""},
        {"a run died before its counts, over an earlier run's counts",
         FileSection(folder()) + "[DIFF]\n0=100_LWPOLYLINE\n1=101_LWPOLYLINE\n[COUNT]\nDIFF=2\nDELETE=0\nADD=0\n"
                                 "[ADD]\n0=200_INSERT\n"},
        {"a hand-edited file with a section of its own", "[NOTES]\nmine=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder());
        if (c.earlier.empty()) {
            ASSERT_TRUE(Compare(plan1, plan2)) << commandLine.printed;
            ASSERT_NE(ReadBytes(folder() + "cmp.txt").find("[COUNT]\nDIFF=9\nDELETE=1\nADD=2\n"), std::string::npos);
        } else {
            std::filesystem::create_directory(folder());
            WriteBytes(folder() + "cmp.txt", c.earlier);
        }
        ASSERT_TRUE(Compare(plan1, plan1)) << commandLine.printed;
        EXPECT_EQ(ReadBytes(folder() + "cmp.txt"), noDifference);
    }
}

}  // namespace
