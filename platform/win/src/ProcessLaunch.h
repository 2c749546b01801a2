// Starting other programs for the OS layer: always by argument vector, never through a shell, with
// no standard input, in a session of their own, and with none of this process's descriptors but
// standard error. A started program is waited for by a thread of its own, so none is left a zombie
// however long it runs.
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

namespace cadwin {

class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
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

struct StartRequest {
    std::vector<std::string> arguments;  // the program first; a name without '/' is looked up in PATH
    std::string directory;               // the working folder; empty: this process's
    int outputDescriptor = -1;           // where its standard output goes; -1: nowhere
};

// 0 and the started program, or the errno that says why it could not be started.
int StartProgram(const StartRequest& request, std::shared_ptr<ChildProcess>& child);

// Runs the program to its end, at most the time given (then it is killed), and collects its
// standard output. True when it ended with status 0.
bool RunForOutput(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout, std::string& output);

// The words of a command line: blanks separate them, double quotes group them, and inside quotes
// a backslash makes the next character plain.
std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace cadwin
