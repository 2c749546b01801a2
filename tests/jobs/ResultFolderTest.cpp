// A result folder is one run's, whole: what an earlier run, a run that died or a full disk left is
// never shown as part of the next run's result.
#include "JobFixture.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace fixtures;
using namespace jobs;

namespace {

using ResultFolder = JobTest;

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

// The files of the result folder with their bytes, and every entry beside it in the base folder.
struct FolderState {
    std::map<std::string, std::string> files;
    std::set<std::string> beside;
    bool operator==(const FolderState&) const = default;
};

void PrintTo(const FolderState& state, std::ostream* out)
{
    for (const auto& [name, bytes] : state.files) *out << name << " (" << bytes.size() << " bytes) ";
    *out << "beside:";
    for (const std::string& name : state.beside) *out << " " << name;
}

FolderState StateOf(const std::string& base, const std::string& folder)
{
    FolderState state;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        state.files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    }
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        state.beside.insert(entry.path().filename().string());
    }
    return state;
}

TEST_F(ResultFolder, ANewResultReplacesTheEarlierWholeAndKeepsTheUsersFiles)
{
    ASSERT_TRUE(Compare(Sample("plan-rev1.dxf"), Sample("plan-rev2.dxf"))) << commandLine.printed;
    WriteBytes(folder() + "notes.txt", "the user's");
    ASSERT_TRUE(Compare(Sample("plan-rev1.dxf"), Sample("plan-rev1.dxf"))) << commandLine.printed;
    const FolderState state = StateOf(results(), folder());
    EXPECT_EQ(state.beside, std::set<std::string>{"compare_plan-rev1_dxf"}) << "nothing is left beside the folder";
    EXPECT_EQ(state.files.size(), 4u);
    EXPECT_EQ(state.files.at("notes.txt"), "the user's");
    EXPECT_EQ(state.files.at("cmp.txt"), FileSection(folder()) + "[COUNT]\nDIFF=0\nDELETE=0\nADD=0\n");
    EXPECT_EQ(std::filesystem::status(folder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// A save that fails says why on the line after "Save result file failed.", naming the file, and
// the earlier result stays as it was.
TEST_F(ResultFolder, ASaveThatFailsSaysWhyAndLeavesTheEarlierResult)
{
    const std::string plan1 = Sample("plan-rev1.dxf"), plan2 = Sample("plan-rev2.dxf");
    struct Case {
        const char* what;
        std::function<bool(std::unique_ptr<WriteLock>&)> plant;  // false: this process cannot make the case
        std::string reason;
    } cases[] = {
        {"the result file is a link",
         [&](std::unique_ptr<WriteLock>&) {
             std::filesystem::remove(folder() + "cmp.txt");
             std::filesystem::create_symlink(dir.File("elsewhere.txt"), folder() + "cmp.txt");
             return true;
         },
         folder() + "cmp.txt is a link, and results are never written through a link."},
        {"a result drawing is read-only",
         [&](std::unique_ptr<WriteLock>& lock) {
             lock = std::make_unique<WriteLock>(folder() + "compare2.dwg");
             return lock->Holds();
         },
         "There is no permission to write " + folder() + "compare2.dwg."},
        {"the result folder is another user's",
         [&](std::unique_ptr<WriteLock>&) { return geteuid() == 0 && ::chown(folder().c_str(), 54321, 54321) == 0; },
         "There is no permission to write " + folder() + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder());
        ASSERT_TRUE(Compare(plan1, plan2)) << commandLine.printed;
        std::unique_ptr<WriteLock> lock;
        if (!c.plant(lock)) {
            std::cout << "skipped (this process writes whatever the permissions): " << c.what << "\n";
            continue;
        }
        const FolderState before = StateOf(results(), folder());
        commandLine.printed.clear();
        EXPECT_FALSE(Compare(plan1, plan1));
        EXPECT_NE(commandLine.printed.find("Save result file failed.\n" + c.reason + "\n"), std::string::npos)
            << commandLine.printed;
        EXPECT_EQ(StateOf(results(), folder()), before);
        ::chown(folder().c_str(), geteuid(), getegid());
    }
}

// The disk fills up after an earlier good result: the new run fails saying so, and the folder
// keeps the earlier result whole; once there is room, the next run succeeds. The disk is a small
// file system of a mount namespace of the test's own, in a child process.
TEST_F(ResultFolder, AFullDiskFailsTheRunWithTheReasonAndKeepsTheEarlierResult)
{
    const std::string report = dir.File("report.txt");
    const pid_t child = ::fork();
    if (child == 0) {
        auto say = [&](const std::string& line) {
            WriteBytes(report, ReadBytes(report) + line + "\n");
        };
        const bool isolated = ::unshare(geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
                              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                              ::mount("tmpfs", results().c_str(), "tmpfs", 0, "size=256k,mode=0700") == 0;
        if (!isolated) {
            say("cannot mount");
            ::_exit(0);
        }
        const std::string plan1 = Sample("plan-rev1.dxf"), plan2 = Sample("plan-rev2.dxf");
        say(Compare(plan1, plan2) ? "earlier saved" : "earlier failed: " + commandLine.printed);
        const FolderState earlier = StateOf(results(), folder());
        // Fill the disk.
        const std::string filler = results() + "/filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
        commandLine.printed.clear();
        say(Compare(plan1, plan1) ? "saved on a full disk" : "failed on a full disk");
        say(commandLine.printed);
        FolderState after = StateOf(results(), folder());
        after.beside.erase("filler");
        say(after == earlier ? "earlier kept" : "earlier changed");
        ::unlink(filler.c_str());
        say(Compare(plan1, plan1) ? "saved with room" : "failed with room: " + commandLine.printed);
        say(StateOf(results(), folder()).beside == std::set<std::string>{"compare_plan-rev1_dxf"} ? "nothing beside"
                                                                                                 : "leftovers beside");
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string said = ReadBytes(report);
    if (said == "cannot mount\n") GTEST_SKIP() << "no mount namespace for a small file system here";
    EXPECT_EQ(said, "earlier saved\nfailed on a full disk\n\nSave result file failed.\nThere is not enough space on "
                    "the disk for " + folder() + "cmp.txt.\n\nearlier kept\nsaved with room\nnothing beside\n");
}

}  // namespace
