// The platform's own starting of programs: a program run for its output within a time limit (the
// desktop's queries, the DWG converter), and the two quotings of a command line read into words
// (WinExec's and the converter template's).
#include <ProcessLaunch.h>

#include "ProcessFixtures.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace fixtures;
using cadposix::ErrorStream;
using cadposix::ProgramRun;

namespace {

using namespace std::chrono_literals;

// The default limit of 20 s is far above what these scripts need, so it ends a run only when
// something hangs. Tests of the limit itself pass their own.
ProgramRun RunShell(const std::string& script, ErrorStream errors = ErrorStream::IntoTheOutput,
                    std::chrono::milliseconds limit = 20s)
{
    // The program started is the shell. Whatever the script runs in the background is the shell's
    // child, not this process's.
    return cadposix::RunProgram({"/bin/sh", "-c", script}, limit, errors);
}

// Reads the process id that a script wrote with echo $!.
pid_t PidIn(const std::string& file)
{
    std::ifstream in(file);
    // Stays 0 when the file is missing or empty. Callers must refuse 0 before they signal, since
    // kill with pid 0 reaches the caller's whole process group.
    pid_t pid = 0;
    in >> pid;
    return pid;
}

// Our standard error into a file for a while, to see what a program run with ErrorStream::Ours wrote.
class ErrorsInto {
public:
    // The copy is taken in the initializer, before the body replaces descriptor 2, or there would
    // be nothing to go back to.
    explicit ErrorsInto(const std::string& path) : m_saved(::dup(STDERR_FILENO))
    {
        // Close-on-exec applies to this descriptor only: dup2 clears it on the duplicate, so
        // descriptor 2 stays open in the program started.
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~ErrorsInto()
    {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved;
};

// Each row is one way for a run to end. The killed shell signals itself ($$) after its echo, so
// the row also shows that earlier output survives.
TEST(RunProgram, HowTheProgramEndedAndWhatItWrote)
{
    const struct Case {
        const char* what;
        std::vector<std::string> arguments;
        ProgramRun::End end;
        // Which of the three it means follows from the row's end: 3 is an exit status in "fails",
        // ENOENT a start error in "is nowhere".
        int code;  // exit status, signal or start error
        std::string output;
    } cases[] = {
        {"ends well", {"/bin/sh", "-c", "echo answer"}, ProgramRun::End::Exited, 0, "answer\n"},
        {"found on the search path", {"sh", "-c", "printf 'no line end'"}, ProgramRun::End::Exited, 0, "no line end"},
        {"fails", {"/bin/sh", "-c", "echo why >&2; exit 3"}, ProgramRun::End::Exited, 3, "why\n"},
        {"is killed", {"/bin/sh", "-c", "echo going; kill -TERM $$"}, ProgramRun::End::Signalled, SIGTERM, "going\n"},
        {"gets no input", {"/bin/sh", "-c", "read line || echo nothing to read"}, ProgramRun::End::Exited, 0, "nothing to read\n"},
        {"is nowhere", {"no-such-program-here"}, ProgramRun::End::NotStarted, ENOENT, ""},
        {"is not named", {}, ProgramRun::End::NotStarted, ENOENT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = cadposix::RunProgram(c.arguments, 20s, ErrorStream::IntoTheOutput);
        EXPECT_EQ(run.end, c.end);
        // A run that timed out would fall through to startError too, but no row expects that end,
        // and the check above has then already reported it.
        const int code = run.end == ProgramRun::End::Exited ? run.exitStatus
                       : run.end == ProgramRun::End::Signalled ? run.signal : run.startError;
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(run.output, c.output);
        // Both halves count: the row "fails" ends as Exited, yet its status 3 makes it no success.
        EXPECT_EQ(run.Succeeded(), c.end == ProgramRun::End::Exited && c.code == 0);
    }
}

TEST(RunProgram, ItsErrorsGoIntoTheOutputOrWhereOursGo)
{
    ScratchFolder scratch;
    // The complaint stands between two lines of normal output, so the merged text also proves that
    // the order of writing is kept.
    const std::string script = "echo answer; echo complaint >&2; echo more";
    EXPECT_EQ(RunShell(script, ErrorStream::IntoTheOutput).output, "answer\ncomplaint\nmore\n");
    {
        // Lives only in this block, so our own standard error is back before the file is read
        // below.
        ErrorsInto ours(scratch.File("stderr"));
        EXPECT_EQ(RunShell(script, ErrorStream::Ours).output, "answer\nmore\n");
    }
    EXPECT_EQ(ReadBytes(scratch.File("stderr")), "complaint\n");
}

TEST(RunProgram, AProgramPastItsTimeLimitIsKilledWithAllItStarted)
{
    ScratchFolder scratch;
    const std::string pidFile = scratch.File("child.pid");
    const auto start = std::chrono::steady_clock::now();
    // The shell notes the pid of its background sleep and then waits for it, so both are still
    // running when the 300 ms are over.
    const ProgramRun run = RunShell("echo started; sleep 600 & echo $! > '" + pidFile + "'; wait", ErrorStream::Ours, 300ms);
    // Wide enough for a slow machine, yet far below the 600 s that waiting for the sleep would
    // take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "the limit was not kept";
    EXPECT_EQ(run.end, ProgramRun::End::TimedOut);
    EXPECT_FALSE(run.Succeeded());
    EXPECT_EQ(run.output, "started\n") << "what it wrote before is kept";
    const pid_t child = PidIn(pidFile);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(ProcessEndsSoon(child)) << "the program's own child outlived it";
    // Reached even when the check above fails, so that a surviving sleep does not linger for ten
    // minutes.
    if (!ProcessEnded(child)) ::kill(child, SIGKILL);
}

TEST(RunProgram, AChildLeftHoldingTheOutputNeitherHoldsTheRunUpNorOutlivesIt)
{
    ScratchFolder scratch;
    const std::string pidFile = scratch.File("child.pid");
    const auto start = std::chrono::steady_clock::now();
    // Without a wait the shell exits at once, while the sleep still holds the inherited output
    // open. A reader waiting for end of file would sit until the limit of 60 s, past the 30 s
    // allowed below.
    const ProgramRun run = RunShell("sleep 600 & echo $! > '" + pidFile + "'; echo done", ErrorStream::Ours, 60s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "waited for the child that holds the pipe";
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(run.output, "done\n");
    const pid_t child = PidIn(pidFile);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(ProcessEndsSoon(child));
    if (!ProcessEnded(child)) ::kill(child, SIGKILL);
}

TEST(RunProgram, OfALongOutputTheEndIsKept)
{
    // Writes 228,894 bytes, about seven times the 32 KiB that may be kept at most.
    const ProgramRun run = RunShell("seq 1 40000");
    ASSERT_TRUE(run.Succeeded());
    EXPECT_GE(run.output.size(), 16u * 1024);
    EXPECT_LE(run.output.size(), 32u * 1024);
    // The last two numbers show that the beginning was dropped and not the end.
    const std::string tail = "39999\n40000\n";
    EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
}

using Words = std::vector<std::string>;

TEST(SplitCommandLine, EachQuotingReadsItsOwnCallersLines)
{
    using cadposix::Quoting;
    const struct Case {
        Quoting quoting;
        std::string line;
        // An empty list is a different answer from none: the line of three spaces gives no words,
        // while "convert 'open" gives nullopt. An open quote is refused only in the shell-like
        // reading; the other lets it run to the end of the line.
        std::optional<Words> words;  // none: the line cannot be read
    } cases[] = {
        // WinExec's lines, a browser's Exec line among them.
        {Quoting::DoubleQuotes, "\"/opt/fake browser/run\" --new-window \"a b\"", Words{"/opt/fake browser/run", "--new-window", "a b"}},
        {Quoting::DoubleQuotes, "say \"\\\"hi\\\"\" $HOME;x", Words{"say", "\"hi\"", "$HOME;x"}},
        {Quoting::DoubleQuotes, "\"a\\\\b\" \"\\x\" c\\d", Words{"a\\b", "x", "c\\d"}},  // any character made plain, inside quotes only
        {Quoting::DoubleQuotes, "it's 'plain'", Words{"it's", "'plain'"}},
        {Quoting::DoubleQuotes, "a\"\"b \"\" x\"y z\"", Words{"ab", "", "xy z"}},
        {Quoting::DoubleQuotes, "\"open quote runs", Words{"open quote runs"}},
        {Quoting::DoubleQuotes, "\"ends in \\", Words{"ends in \\"}},
        {Quoting::DoubleQuotes, "  plain\ttabbed\r\n", Words{"plain", "tabbed"}},
        {Quoting::DoubleQuotes, "", Words{}},
        // The converter's templates.
        {Quoting::ShellLike, "'two words' \"it's \\\"quoted\\\"\" {input} {output}", Words{"two words", "it's \"quoted\"", "{input}", "{output}"}},
        {Quoting::ShellLike, "\"a\\\\b\" \"c\\d\" e\\f", Words{"a\\b", "c\\d", "e\\f"}},  // only \" and \\ inside double quotes
        {Quoting::ShellLike, "'a\\\"b' '\"{input}\"'", Words{"a\\\"b", "\"{input}\""}},
        {Quoting::ShellLike, "pre'fix'\"ed\" '' x", Words{"prefixed", "", "x"}},
        {Quoting::ShellLike, "convert {input}\r\n{output}\n", Words{"convert", "{input}", "{output}"}},
        {Quoting::ShellLike, "   ", Words{}},
        {Quoting::ShellLike, "convert 'open", std::nullopt},
        {Quoting::ShellLike, "convert \"open", std::nullopt},
        {Quoting::ShellLike, "convert \"ends in \\\"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.quoting == Quoting::DoubleQuotes ? "double quotes: " : "shell-like: ") + c.line);
        // Compares the whole list, so a lost empty word or a wrong split fails as well as wrong
        // text.
        EXPECT_EQ(cadposix::SplitCommandLine(c.line, c.quoting), c.words);
    }
}

}  // namespace
