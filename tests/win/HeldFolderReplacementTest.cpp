// A held folder replaced whole by a staging folder: the new contents in one step, the user's files
// carried over, what dead writers left removed (and nothing else), other writers kept waiting.
#include <standin_os.h>
#include <windows.h>

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

using namespace fixtures;

namespace {

// The writer's three files, as the compare job names them.
const char kOwnNames[] = "compare1.dwg\0compare2.dwg\0cmp.txt\0";

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : NamesIn(folder)) files[name] = ReadBytes(folder + "/" + name);
    return files;
}

std::string PathOf(HANDLE folder)
{
    char buffer[4096];
    const DWORD length = GetHeldDirectoryPathA(folder, buffer, sizeof buffer);
    return length < sizeof buffer ? std::string(buffer, length) : std::string();
}

class HeldFolderReplacement : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.IsReady()); }
    std::string base() const { return scratch.Path(); }
    std::string folder() const { return scratch.File("compare_plan_dxf"); }
    // The earlier result: its three files, each saying so.
    void PlantEarlierResult() const
    {
        std::filesystem::create_directory(folder());
        for (const char* name : {"compare1.dwg", "compare2.dwg", "cmp.txt"}) WriteBytes(folder() + "/" + name, "earlier");
    }
    // A staging folder of the result folder's that a dead writer left, by its name's pattern.
    std::string PlantDeadStaging(const std::string& suffix) const
    {
        const std::string dead = scratch.File(".compare_plan_dxf.staging-" + suffix);
        std::filesystem::create_directory(dead);
        return dead;
    }

    ScratchFolder scratch;
};

TEST_F(HeldFolderReplacement, TheStagedFilesTakeTheFoldersPlaceAndTheUsersFilesAreCarriedOver)
{
    PlantEarlierResult();
    WriteBytes(folder() + "/notes.txt", "the user's");
    WriteBytes(folder() + "/.cmp.txt.77.0.tmp", "a dead writer's temporary file");
    HANDLE held = HoldPrivateDirectoryA(folder().c_str());
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HANDLE staged = StageHeldDirectoryA(held, kOwnNames);
    ASSERT_NE(staged, INVALID_HANDLE_VALUE) << GetLastError();
    const std::string staging = PathOf(staged);
    ASSERT_EQ(staging.substr(0, base().size() + 27), base() + "/.compare_plan_dxf.staging-") << staging;
    EXPECT_EQ(std::filesystem::status(staging).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    for (const char* name : {"compare1.dwg", "compare2.dwg", "cmp.txt"}) {
        EXPECT_TRUE(HeldDirectoryAcceptsFileA(staged, name));
        WriteBytes(staging + name, std::string("new ") + name);
    }
    // Until the exchange the folder is the earlier result, whole.
    EXPECT_EQ(ReadBytes(folder() + "/cmp.txt"), "earlier");

    ASSERT_TRUE(ReplaceHeldDirectory(held, staged)) << GetLastError();
    EXPECT_EQ(PathOf(staged), folder() + "/");
    EXPECT_EQ(FilesIn(folder()), (std::map<std::string, std::string>{{"cmp.txt", "new cmp.txt"},
                                                                      {"compare1.dwg", "new compare1.dwg"},
                                                                      {"compare2.dwg", "new compare2.dwg"},
                                                                      {"notes.txt", "the user's"}}));
    EXPECT_EQ(NamesIn(base()), std::set<std::string>{"compare_plan_dxf"}) << "the earlier folder is gone";
    ReleaseHeldDirectory(staged);
    ReleaseHeldDirectory(held);
    EXPECT_EQ(NamesIn(base()), std::set<std::string>{"compare_plan_dxf"});
}

TEST_F(HeldFolderReplacement, AStagedFolderThatNeverTookThePlaceGoesAndTheFolderStaysAsItWas)
{
    PlantEarlierResult();
    HANDLE held = HoldPrivateDirectoryA(folder().c_str());
    HANDLE staged = StageHeldDirectoryA(held, kOwnNames);
    ASSERT_NE(staged, INVALID_HANDLE_VALUE);
    WriteBytes(PathOf(staged) + "cmp.txt", "half a result");
    WriteBytes(PathOf(staged) + "compare1.dwg.~12-0-5.tmp", "half a drawing");
    ReleaseHeldDirectory(staged);
    ReleaseHeldDirectory(held);
    EXPECT_EQ(NamesIn(base()), std::set<std::string>{"compare_plan_dxf"});
    EXPECT_EQ(FilesIn(folder()), (std::map<std::string, std::string>{
                                     {"cmp.txt", "earlier"}, {"compare1.dwg", "earlier"}, {"compare2.dwg", "earlier"}}));
}

// What a writer killed at any moment leaves: its staging folder with some of the new files, or
// (killed between the exchange and the clean-up) the earlier folder under a staging name. The next
// writer removes those and nothing else: not another folder's, not one a live writer holds, not
// a link or what it names, and never the user's files.
TEST_F(HeldFolderReplacement, StagingRemovesWhatDeadWritersLeftAndNothingElse)
{
    PlantEarlierResult();
    const std::string dead = PlantDeadStaging("a1B2c3");
    WriteBytes(dead + "/cmp.txt", "dead");
    WriteBytes(dead + "/.cmp.txt.99.3.tmp", "dead");
    const std::string swappedOut = PlantDeadStaging("Zz9Yy8");
    WriteBytes(swappedOut + "/compare1.dwg", "older");
    WriteBytes(swappedOut + "/photo.png", "the user's, not carried yet");

    // Not this folder's, not a dead writer's, or not to be followed: all stay as they are.
    std::filesystem::create_directory(scratch.File("elsewhere"));
    WriteBytes(scratch.File("elsewhere/cmp.txt"), "elsewhere");
    std::filesystem::create_directory_symlink(scratch.File("elsewhere"), scratch.File(".compare_plan_dxf.staging-LiNk00"));
    const std::string otherName = scratch.File(".compare_plan_dwg.staging-q1w2e3");
    std::filesystem::create_directory(otherName);
    WriteBytes(otherName + "/cmp.txt", "another folder's");
    const std::string otherPattern = PlantDeadStaging("toolong7");
    WriteBytes(otherPattern + "/cmp.txt", "not the pattern");
    const std::string alive = PlantDeadStaging("LiVe00");
    WriteBytes(alive + "/cmp.txt", "a live writer's");
    const int aliveLock = ::open(alive.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(aliveLock, LOCK_EX), 0);
    std::string othersLeftover;
    if (geteuid() == 0) {
        othersLeftover = PlantDeadStaging("0thEr5");
        WriteBytes(othersLeftover + "/cmp.txt", "another user's");
        ASSERT_EQ(::chown(othersLeftover.c_str(), 54321, 54321), 0);
    }

    HANDLE held = HoldPrivateDirectoryA(folder().c_str());
    HANDLE staged = StageHeldDirectoryA(held, kOwnNames);
    ASSERT_NE(staged, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_FALSE(std::filesystem::exists(swappedOut));
    EXPECT_EQ(ReadBytes(folder() + "/photo.png"), "the user's, not carried yet") << "carried back";
    EXPECT_EQ(ReadBytes(folder() + "/cmp.txt"), "earlier");
    EXPECT_EQ(ReadBytes(scratch.File("elsewhere/cmp.txt")), "elsewhere");
    EXPECT_TRUE(std::filesystem::is_symlink(scratch.File(".compare_plan_dxf.staging-LiNk00")));
    EXPECT_EQ(ReadBytes(otherName + "/cmp.txt"), "another folder's");
    EXPECT_EQ(ReadBytes(otherPattern + "/cmp.txt"), "not the pattern");
    EXPECT_EQ(ReadBytes(alive + "/cmp.txt"), "a live writer's");
    if (!othersLeftover.empty()) {
        EXPECT_EQ(ReadBytes(othersLeftover + "/cmp.txt"), "another user's");
    }
    ReleaseHeldDirectory(staged);
    ReleaseHeldDirectory(held);
    ::close(aliveLock);
}

TEST_F(HeldFolderReplacement, AFolderRemovedMeanwhileIsTakenByTheStagedOne)
{
    HANDLE held = HoldPrivateDirectoryA(folder().c_str());
    HANDLE staged = StageHeldDirectoryA(held, kOwnNames);
    ASSERT_NE(staged, INVALID_HANDLE_VALUE);
    WriteBytes(PathOf(staged) + "cmp.txt", "new");
    // Another host's clean-up deletes the (empty) folder while this writer holds it.
    ASSERT_EQ(::rmdir(folder().c_str()), 0);
    ASSERT_TRUE(ReplaceHeldDirectory(held, staged)) << GetLastError();
    EXPECT_EQ(FilesIn(folder()), (std::map<std::string, std::string>{{"cmp.txt", "new"}}));
    ReleaseHeldDirectory(staged);
    ReleaseHeldDirectory(held);
    EXPECT_EQ(NamesIn(base()), std::set<std::string>{"compare_plan_dxf"});
}

// A second writer of the folder waits for the first, across the exchange too: the folder that
// takes the place is held as well, and the waiter then holds that one, never the one put aside.
TEST_F(HeldFolderReplacement, ASecondWriterWaitsUntilTheFirstHasReplacedTheFolderAndLetItGo)
{
    PlantEarlierResult();
    const std::string mark = scratch.File("second-writer-holds");
    // The second writer starts before the first holds anything: a process made later would share
    // the first one's lock.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t second = ::fork();
    if (second == 0) {
        char started = 0;
        if (::read(go[0], &started, 1) != 1) ::_exit(1);
        HANDLE mine = HoldPrivateDirectoryA(folder().c_str());
        // What the second writer finds once it holds the folder.
        WriteBytes(mark, mine == INVALID_HANDLE_VALUE ? "refused" : ReadBytes(folder() + "/cmp.txt"));
        ::_exit(0);
    }
    ASSERT_GT(second, 0);
    HANDLE held = HoldPrivateDirectoryA(folder().c_str());
    HANDLE staged = StageHeldDirectoryA(held, kOwnNames);
    ASSERT_NE(staged, INVALID_HANDLE_VALUE);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    auto marked = [&] { return std::filesystem::exists(mark); };
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(marked()) << "the second writer waits while the first stages";
    WriteBytes(PathOf(staged) + "cmp.txt", "the first writer's");
    ASSERT_TRUE(ReplaceHeldDirectory(held, staged));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(marked()) << "the folder that took the place is held too";
    ReleaseHeldDirectory(held);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(marked()) << "until both are let go";
    ReleaseHeldDirectory(staged);
    int status = 0;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    ::close(go[0]);
    ::close(go[1]);
    EXPECT_EQ(ReadBytes(mark), "the first writer's");
}

// Why a folder or file is refused, as the last error says it.
TEST_F(HeldFolderReplacement, RefusalsLeaveTheirReasonAsTheLastError)
{
    std::filesystem::create_directory(scratch.File("elsewhere"));
    std::filesystem::create_directory_symlink(scratch.File("elsewhere"), folder());
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(HoldPrivateDirectoryA(folder().c_str()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANT_RESOLVE_FILENAME));
    std::filesystem::remove(folder());

    PlantEarlierResult();
    std::filesystem::create_symlink(scratch.File("elsewhere"), folder() + "/link.txt");
    HANDLE held = HoldPrivateDirectoryA(folder().c_str());
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(HeldDirectoryAcceptsFileA(held, "free.txt"));
    EXPECT_FALSE(HeldDirectoryAcceptsFileA(held, "link.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANT_RESOLVE_FILENAME));
    WriteLock readOnly(folder() + "/cmp.txt");
    if (readOnly.Holds()) {
        EXPECT_FALSE(HeldDirectoryAcceptsFileA(held, "cmp.txt"));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
    ReleaseHeldDirectory(held);
}

}  // namespace
