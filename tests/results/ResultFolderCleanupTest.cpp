// The cleanup tick on queued result folders: only the three result files and the emptied folder
// go; whatever else a folder holds stays, links are never followed, and a folder that cannot go
// stays queued.
#include "DrawingFixtures.h"
#include "PlugInState.h"

#include "jobs/CompareJob.h"
#include "results/ResultFolderCleanup.h"
#include "results/ResultPalette.h"
#include "settings/SettingsStore.h"

#include <acdocman.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

using namespace fixtures;

namespace {

const char* const kResultFiles[] = {"compare1.dwg", "compare2.dwg", "cmp.txt"};

class ResultFolderCleanup : public ::testing::Test {
protected:
    // A result folder as the compare job leaves it.
    std::string MakeResultFolder(const std::string& name)
    {
        const std::string folder = dir.File(name);
        std::filesystem::create_directory(folder);
        for (const char* file : kResultFiles) WriteBytes(folder + "/" + file, "result");
        return folder + "/";
    }
    static std::set<std::string> Entries(const std::string& folder)
    {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
        return names;
    }
    static bool Exists(const std::string& path)
    {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    }
    std::vector<std::string> Queue() const
    {
        std::vector<std::string> folders;
        for (const TString& folder : PendingDeleteQueue()) folders.push_back(U(folder));
        return folders;
    }

    ScratchDir dir;
    TemporaryFolderScope temporaryFolder{dir};
    PlugInStateScope plugInState;
};

TEST_F(ResultFolderCleanup, TakesTheResultFilesAndTheFolderAndLeavesEverythingElse)
{
    // Outside the result folders: what links in them point to, all of which must survive.
    WriteBytes(dir.File("precious.txt"), "precious");
    std::filesystem::create_directory(dir.File("elsewhere"));
    for (const char* file : kResultFiles) WriteBytes(dir.File(std::string("elsewhere/") + file), "elsewhere");

    struct Case {
        const char* what;
        std::function<std::string()> make;  // the queued folder, ending in the separator
        std::set<std::string> left;          // what stays in it; the folder goes when nothing does
    } cases[] = {
        {"a result folder as written", [&] { return MakeResultFolder("plain"); }, {}},
        {"a result folder without its result file",
         [&] {
             const std::string folder = MakeResultFolder("partial");
             ::unlink((folder + "cmp.txt").c_str());
             return folder;
         },
         {}},
        {"a file the system did not write",
         [&] {
             const std::string folder = MakeResultFolder("foreign");
             WriteBytes(folder + "notes.txt", "mine");
             return folder;
         },
         {"notes.txt"}},
        {"a link to a file outside",
         [&] {
             const std::string folder = MakeResultFolder("link");
             EXPECT_EQ(::symlink(dir.File("precious.txt").c_str(), (folder + "precious").c_str()), 0);
             return folder;
         },
         {"precious"}},
        {"a link named like a result file",
         [&] {
             const std::string folder = MakeResultFolder("impostor");
             ::unlink((folder + "cmp.txt").c_str());
             EXPECT_EQ(::symlink(dir.File("precious.txt").c_str(), (folder + "cmp.txt").c_str()), 0);
             return folder;
         },
         {"cmp.txt"}},
        {"a folder named like a result file",
         [&] {
             const std::string folder = MakeResultFolder("subfolder");
             ::unlink((folder + "compare2.dwg").c_str());
             std::filesystem::create_directory(folder + "compare2.dwg");
             return folder;
         },
         {"compare2.dwg"}},
    };
    for (const Case& c : cases) {
        const std::string folder = c.make();
        PendingDeleteQueue() = {T(folder)};
        DeleteQueuedResults();
        EXPECT_EQ(Entries(folder), c.left) << c.what;
        EXPECT_EQ(Exists(folder), !c.left.empty()) << c.what;
        EXPECT_EQ(Queue(), c.left.empty() ? std::vector<std::string>() : std::vector<std::string>{folder})
            << c.what << ": a folder that stays stays queued";
    }
    EXPECT_EQ(ReadBytes(dir.File("precious.txt")), "precious");

    // The queued folder is itself a link to a folder of result files: nothing there is touched,
    // the link stays and stays queued.
    ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("linked").c_str()), 0);
    PendingDeleteQueue() = {T(dir.File("linked/"))};
    DeleteQueuedResults();
    EXPECT_EQ(Entries(dir.File("elsewhere")), std::set<std::string>(std::begin(kResultFiles), std::end(kResultFiles)));
    EXPECT_TRUE(Exists(dir.File("linked")));
    EXPECT_EQ(Queue(), std::vector<std::string>{dir.File("linked/")});
}

TEST_F(ResultFolderCleanup, AFolderThatStaysIsTriedAgainAtEveryTick)
{
    // Two queued, the first removable, the second not, and the first once more: one tick leaves
    // the second alone in the queue.
    const std::string first = MakeResultFolder("first");
    const std::string second = MakeResultFolder("second");
    WriteBytes(second + "notes.txt", "mine");
    PendingDeleteQueue() = {T(first), T(second), T(first)};
    DeleteQueuedResults();
    EXPECT_FALSE(Exists(first));
    EXPECT_EQ(Entries(second), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(Queue(), std::vector<std::string>{second});

    DeleteQueuedResults();
    EXPECT_EQ(Queue(), std::vector<std::string>{second}) << "still there, still queued";
    ::unlink((second + "notes.txt").c_str());
    DeleteQueuedResults();
    EXPECT_FALSE(Exists(second)) << "the tick after the folder emptied";
    EXPECT_TRUE(Queue().empty());
}

TEST_F(ResultFolderCleanup, ExitQueuesTheShownResultAndAnotherResultForgetsIt)
{
    SetSettingsFilePath(T(dir.File("settings.ini")).c_str());
    std::filesystem::create_directory(dir.File("results"));
    WriteSetting(ACRX_T("TempPath"), T(dir.File("results")).c_str());
    const std::string samples = std::string(DWGDELTA_SOURCE_DIR) + "/samples/";
    const std::string folder = dir.File("results/compare_plan-rev1_dxf/");
    auto compare = [&] {
        ASSERT_TRUE(RunCompareJob(T(samples + "plan-rev1.dxf").c_str(), T(samples + "plan-rev2.dxf").c_str(), true));
    };

    // AutoDelete missing, so on: the tick after Exit takes the folder.
    compare();
    ExitResult();
    DeleteQueuedResults();
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(Queue().empty());

    // A folder that could not go yet is forgotten when another result is shown, and stays.
    compare();
    WriteBytes(folder + "notes.txt", "mine");
    ExitResult();
    DeleteQueuedResults();
    ASSERT_EQ(Queue(), std::vector<std::string>{folder});
    const std::string other = dir.File("results/compare_plan-rev2_dxf/");
    ASSERT_TRUE(RunCompareJob(T(samples + "plan-rev2.dxf").c_str(), T(samples + "plan-rev1.dxf").c_str(), true));
    EXPECT_TRUE(Queue().empty());
    ::unlink((folder + "notes.txt").c_str());
    DeleteQueuedResults();
    EXPECT_TRUE(Exists(folder)) << "forgotten, so never deleted by the system";

    // AutoDelete 0: never queued.
    WriteSettingInt(ACRX_T("AutoDelete"), 0);
    ExitResult();
    DeleteQueuedResults();
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(Entries(other), std::set<std::string>(std::begin(kResultFiles), std::end(kResultFiles)));
}

}  // namespace
