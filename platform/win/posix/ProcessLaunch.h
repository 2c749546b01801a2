// Starting other programs, for the platform's layers (the shell's "open", WinExec, the desktop's
// queries, the DWG converter): always by argument vector, never through a shell, with no standard
// input, in a session of their own, with the signals the host ignores at their defaults, and with
// none of this process's descriptors but the standard streams they are given. Not part of any
// layer's public face.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadposix {

struct StartRequest {
    std::vector<std::string> arguments;  // the program first; a name without '/' is looked up in PATH
    std::string directory;               // the working folder; empty: this process's
    int outputDescriptor = -1;           // where its standard output goes; -1: nowhere
    int errorDescriptor = -1;            // where its standard error goes; -1: where ours goes
    bool endsWithUs = false;             // killed when this process ends, however it ends
};

// A program started to run on its own. A thread of its own waits for it, so none is left a zombie
// however long it runs.
class StartedProgram {
public:
    explicit StartedProgram(pid_t pid) : m_pid(pid) {}
    pid_t Pid() const { return m_pid; }
    // The status waitpid gave, once the program has ended within the time; none while it runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    void Ended(int status);

private:
    pid_t m_pid;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::optional<int> m_status;
};

// 0 and the started program, or the errno that says why it could not be started.
int StartProgram(const StartRequest& request, std::shared_ptr<StartedProgram>& program);

// ---- A program run to its end, within a time limit ----

// Where the standard error of a program run for its output goes.
enum class ErrorStream {
    Ours,            // where ours goes: the output is the answer, and what it complains of is not
    IntoTheOutput,   // into the output too, in the order written: the reason a helper gives for a failure
};

struct ProgramRun {
    enum class End { NotStarted, Exited, Signalled, TimedOut };
    End end = End::NotStarted;
    int exitStatus = 0;  // Exited (-1: it ended, how is not known)
    int signal = 0;      // Signalled
    int startError = 0;  // NotStarted: the errno of the start
    std::string output;  // what it wrote; of a program that wrote more than 16 KiB, at least the last 16 KiB
    bool Succeeded() const { return end == End::Exited && exitStatus == 0; }
};

// Runs the program and collects what it writes until it ends, or until the time limit, when it is
// killed with everything it started (its session). It is killed when this process ends too, also
// when this process is killed outright: a helper must not run on for minutes after its host. Its end is seen when it comes, even while
// something it started still holds its output open; what it left running is killed then too.
ProgramRun RunProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds timeLimit, ErrorStream errors);

// ---- The words of a command line ----

// The two ways of quoting the platform reads.
enum class Quoting {
    // WinExec's command lines (and the desktop's Exec lines that become them): double quotes group,
    // inside them a backslash makes the next character plain; an open quote runs to the end.
    DoubleQuotes,
    // Commands a user writes as for a shell (the DWG converter's template): '...' holds its text as
    // it is, "..." too but for \" and \\; a quote left open makes the line unreadable.
    ShellLike,
};

// The words of a command line: blanks (space, tab, line breaks) separate them, quotes group them
// as the quoting says. None when the line cannot be read (an open quote, ShellLike).
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line, Quoting quoting);

}  // namespace cadposix
