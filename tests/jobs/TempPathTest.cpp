// TempPath is taken only as a full path, and never through a link another user owns: a relative
// one would put results in whatever folder is current, and another user's link leads where that
// user chooses (root follows it anywhere). Either is refused, saying why, and nothing is written.
#include "JobFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

using namespace fixtures;
using namespace jobs;

namespace {

using TempPath = JobTest;

TEST_F(TempPath, ARelativeOrAnotherUsersLinkIsRefusedAndAnOwnLinkIsTaken)
{
    const std::string current = dir.File("current");
    const std::string target = dir.File("target");
    std::filesystem::create_directories(current + "/results-here");
    std::filesystem::create_directory(target);
    struct Case {
        const char* what;
        std::function<std::string()> tempPath;  // empty: the case cannot be made here
        std::string says;                       // empty: taken
        std::string where;                      // the folder the results go to, or must not go to
    } cases[] = {
        {"a relative path", [] { return std::string("results-here"); },
         "The result folder in the settings (TempPath), results-here, is not a full path", current + "/results-here"},
        {"another user's link",
         [&] {
             const std::string link = dir.File("theirs");
             std::filesystem::create_directory_symlink(target, link);
             if (geteuid() != 0 || ::lchown(link.c_str(), 54321, 54321) != 0) return std::string();
             return link;
         },
         "is a link that another user owns, and is never followed", target},
        {"a link of the user's own",
         [&] {
             const std::string link = dir.File("mine");
             std::filesystem::create_directory_symlink(target, link);
             return link;
         },
         "", target},
    };
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tempPath = c.tempPath();
        if (tempPath.empty()) {
            std::cout << "skipped (needs root): " << c.what << "\n";
            continue;
        }
        WriteSetting(SETTING_TEMPPATH, T(tempPath).c_str());
        commandLine.printed.clear();
        std::filesystem::current_path(current);
        const bool compared = Compare(Sample("plan-rev1.dxf"), Sample("plan-rev2.dxf"));
        std::filesystem::current_path(previous);
        if (c.says.empty()) {
            EXPECT_TRUE(compared) << commandLine.printed;
            EXPECT_TRUE(std::filesystem::exists(c.where + "/compare_plan-rev1_dxf/cmp.txt"));
            std::filesystem::remove_all(c.where + "/compare_plan-rev1_dxf");
            continue;
        }
        EXPECT_FALSE(compared);
        EXPECT_NE(commandLine.printed.find(c.says), std::string::npos) << commandLine.printed;
        EXPECT_EQ(U(GetResultBaseFolder()), "") << "the dialog shows no folder either";
        EXPECT_TRUE(std::filesystem::is_empty(c.where)) << "nothing written there";
    }
}

// Only the folder a job uses is made: the temporary folder's default is left alone unless it is
// the one taken, whether TempPath names another folder or is refused.
TEST_F(TempPath, OnlyTheBaseFolderTakenIsMade)
{
    const std::string shared = dir.File("tmp/kedoCmp");
    const std::string own = shared + "-" + std::to_string(getuid());
    struct Case {
        const char* what;
        std::string tempPath;
        bool compared;
        std::string where;  // the base folder the results go to; empty: none
    } cases[] = {
        {"a folder of the user's choice", results(), true, results()},
        {"a relative path, refused", "results", false, ""},
        {"a folder that is not there", dir.File("gone"), true, shared},
        {"none", "", true, shared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& path : {shared, own, folder()}) std::filesystem::remove_all(path);
        WriteSetting(SETTING_TEMPPATH, T(c.tempPath).c_str());
        commandLine.printed.clear();
        EXPECT_EQ(Compare(Sample("plan-rev1.dxf"), Sample("plan-rev2.dxf")), c.compared) << commandLine.printed;
        EXPECT_EQ(std::filesystem::exists(shared), c.where == shared);
        EXPECT_FALSE(std::filesystem::exists(own));
        if (!c.where.empty()) {
            EXPECT_TRUE(std::filesystem::exists(c.where + "/compare_plan-rev1_dxf/cmp.txt"));
        }
        EXPECT_FALSE(std::filesystem::exists(dir.File("gone"))) << "a TempPath that is not there is not made";
    }
}

}  // namespace
