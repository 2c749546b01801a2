// Paths longer than the host's 1023-character buffers: never cut, since cut they name another file
// or folder. One typed at a prompt is refused with a word; TempPath is taken whole.
#include "JobFixture.h"

#include "jobs/CommandLineCompare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace fixtures;
using namespace jobs;

namespace {

constexpr size_t kLongestPath = 1023;

using CutPath = JobTest;

// A folder under the scratch folder, made with its parents, whose path is exactly kLongestPath
// characters long (names of up to 200 characters on the way).
std::string FolderOfLongestPath(const std::string& under)
{
    std::string path = under;
    const size_t lastLength = 120;
    for (size_t room; (room = kLongestPath - 1 - path.size() - lastLength) >= 2;) {
        path += "/" + std::string(std::min<size_t>(200, room - 1), 'd');
    }
    path += "/" + std::string(kLongestPath - 1 - path.size(), 'p');
    std::filesystem::create_directories(path);
    return path;
}

TEST_F(CutPath, ADrawingPathTooLongForThePromptIsRefusedNotCut)
{
    // The path cut to the buffer names a drawing too: comparing that one would report success.
    const std::string cut = FolderOfLongestPath(dir.File("drawings"));
    const std::string whole = cut + "-the-whole-name.dxf";
    std::filesystem::copy_file(Sample("plan-rev1.dxf"), cut + "/../" + std::filesystem::path(whole).filename().string());
    std::filesystem::remove(cut);
    std::filesystem::copy_file(Sample("plan-rev2.dxf"), cut);
    ASSERT_GT(whole.size(), kLongestPath);
    for (int prompt = 1; prompt <= 2; ++prompt) {
        SCOPED_TRACE("at prompt " + std::to_string(prompt));
        commandLine.replies = prompt == 1 ? std::deque<std::string>{whole, whole}
                                          : std::deque<std::string>{Sample("plan-rev1.dxf"), whole};
        commandLine.printed.clear();
        commandLine.prompts = 0;
        CmdCompareCommandLine();
        EXPECT_EQ(commandLine.prompts, prompt);
        EXPECT_NE(commandLine.printed.find("\nThe path is longer than 1023 characters and is not taken"), std::string::npos)
            << commandLine.printed;
        EXPECT_EQ(commandLine.printed.find("Comparing"), std::string::npos) << commandLine.printed;
        EXPECT_TRUE(std::filesystem::is_empty(results())) << "nothing compared";
    }
}

TEST_F(CutPath, ALongTempPathIsTakenWhole)
{
    // TempPath names a folder whose path, cut to the buffer, names another folder.
    const std::string cut = FolderOfLongestPath(dir.File("bases"));
    const std::string whole = cut + "-the-whole-name";
    std::filesystem::create_directory(whole);
    WriteSetting(SETTING_TEMPPATH, T(whole).c_str());
    EXPECT_EQ(U(GetResultBaseFolder()), whole + "/");
    ASSERT_TRUE(Compare(Sample("plan-rev1.dxf"), Sample("plan-rev2.dxf"))) << commandLine.printed;
    EXPECT_TRUE(std::filesystem::exists(whole + "/compare_plan-rev1_dxf/cmp.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(cut)) << "nothing in the folder the cut path names";
}

}  // namespace
