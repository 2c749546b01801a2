// A comparison killed (SIGKILL) at moments all through its saves, over an earlier result: the result
// folder holds one run's result whole every time, the earlier one until the very end, and the next
// run succeeds and leaves nothing beside the folder. The moments are the run's own steps in the
// result base folder and the folders in it, as the file system reports them.
#include "ConsoleRun.h"
#include "DrawingFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace console;

namespace {

constexpr int kRelease = CADPLATFORM_RELEASE;

std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// Lines 0x40.. of which the revision lengthens every tenth; enough of them that the saves take a
// few milliseconds.
std::string Drawing(bool revision)
{
    std::string dxf = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$HANDLING\n 70\n1\n  9\n$HANDSEED\n  5\n"
                      "FFFFF\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    for (unsigned i = 0; i < 4000; ++i) {
        const double length = revision && i % 10 == 0 ? 2 : 1;
        dxf += "  0\nLINE\n  5\n" + Hex(0x40 + i) + "\n  8\n0\n 10\n0.0\n 20\n" + std::to_string(i) + "\n 30\n0.0\n 11\n" +
               std::to_string(length) + "\n 21\n" + std::to_string(i) + "\n 31\n0.0\n";
    }
    return dxf + "  0\nENDSEC\n  0\nEOF\n";
}

using Files = std::map<std::string, std::string>;

Files FilesIn(const std::string& folder)
{
    Files files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        files[entry.path().filename().string()] = fixtures::ReadBytes(entry.path().string());
    }
    return files;
}

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& [name, bytes] : FilesIn(folder)) names.insert(name);
    return names;
}

class KilledCompare : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = dir.File("dwgdelta.arx");
        std::filesystem::copy_file(ModulePath(kRelease), module);
        std::filesystem::create_directory(results());
        fixtures::WriteBytes(dir.File("settings.ini"), "[CMP]\nTempPath=" + results() + "\n");
        std::filesystem::create_directories(dir.File("old"));
        std::filesystem::create_directories(dir.File("new"));
        fixtures::WriteBytes(dir.File("old/plan.dxf"), Drawing(false));
        fixtures::WriteBytes(dir.File("new/plan.dxf"), Drawing(true));
    }

    std::string results() const { return dir.File("results"); }
    std::string folder() const { return results() + "/compare_plan_dxf"; }
    std::string Script(const std::string& drawing2) const
    {
        return "-CMPDWG\n" + dir.File("old/plan.dxf") + "\n" + drawing2 + "\n";
    }
    // The earlier result compares the drawing with itself; the killed run finds the revision's changes.
    HostRun Earlier() { return RunHost(kRelease, Script(dir.File("old/plan.dxf")), {"--load", module}); }

    // Runs the revision's comparison and kills it at the moment-th change the file system reports
    // in the base folder, the result folder or a folder made in the base folder; false when the run
    // ended before that moment.
    bool KilledAt(int moment)
    {
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const uint32_t events = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;
        std::map<int, std::string> watched = {{inotify_add_watch(watch, results().c_str(), events), results()},
                                              {inotify_add_watch(watch, folder().c_str(), events), folder()}};
        int script[2];
        if (pipe2(script, O_CLOEXEC) != 0) return false;
        const pid_t host = fork();
        if (host == 0) {
            dup2(script[0], 0);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            std::vector<std::string> words = {HostPath(kRelease), "--console", "--load", module};
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(script[0]);
        const std::string lines = Script(dir.File("new/plan.dxf"));
        [[maybe_unused]] ssize_t written = write(script[1], lines.data(), lines.size());
        close(script[1]);
        int seen = 0;
        bool killed = false;
        for (;;) {
            int status = 0;
            if (waitpid(host, &status, WNOHANG) == host) break;
            pollfd ready{watch, POLLIN, 0};
            if (poll(&ready, 1, 5) <= 0) continue;
            alignas(inotify_event) char buffer[8192];
            const ssize_t got = read(watch, buffer, sizeof buffer);
            for (char* at = buffer; got > 0 && at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                // A staging folder appears: its files' steps are moments too.
                if ((event->mask & IN_CREATE) && (event->mask & IN_ISDIR) && event->len > 0) {
                    const std::string made = watched[event->wd] + "/" + event->name;
                    watched[inotify_add_watch(watch, made.c_str(), events)] = made;
                }
                if (++seen == moment && !killed) {
                    kill(host, SIGKILL);
                    killed = true;
                }
            }
        }
        close(watch);
        return killed;
    }

    fixtures::ScratchDir dir;
    std::string module;
};

TEST_F(KilledCompare, AtEveryMomentTheFolderHoldsOneRunWholeAndTheNextRunSucceeds)
{
    // What the revision's run leaves when it is not killed, and the earlier result.
    ASSERT_EQ(RunHost(kRelease, Script(dir.File("new/plan.dxf")), {"--load", module}).status, 0);
    const Files revision = FilesIn(folder());
    ASSERT_EQ(Earlier().status, 0);
    const Files earlier = FilesIn(folder());
    ASSERT_EQ(NamesIn(folder()), (std::set<std::string>{"cmp.txt", "compare1.dwg", "compare2.dwg"}));
    ASSERT_NE(earlier, revision);

    int moment = 1;
    int earlierKept = 0;
    for (; moment < 200; moment += moment < 8 ? 1 : 3) {
        SCOPED_TRACE("killed at moment " + std::to_string(moment));
        if (!KilledAt(moment)) break;
        const Files after = FilesIn(folder());
        EXPECT_TRUE(after == earlier || after == revision) << "a mixed or partial folder";
        if (after == earlier) ++earlierKept;
        const HostRun next = Earlier();
        EXPECT_EQ(next.status, 0) << next.output;
        EXPECT_EQ(FilesIn(folder()), earlier);
        EXPECT_EQ(NamesIn(results()), std::set<std::string>{"compare_plan_dxf"}) << "what the killed run left is gone";
    }
    EXPECT_GT(moment, 8) << "the run reported fewer moments than expected";
    EXPECT_GT(earlierKept, 4);
}

}  // namespace
