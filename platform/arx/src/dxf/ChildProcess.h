// Running a helper program (the DWG converter) by argument vector, never through a shell, with a
// time limit: what it printed and how it ended come back to the caller.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace dxf {

struct ChildOutcome {
    enum class End { NotStarted, Exited, Signalled, TimedOut };
    End end = End::NotStarted;
    int exitStatus = 0;  // Exited
    int signal = 0;      // Signalled
    int startError = 0;  // NotStarted: the errno of the start
    std::string output;  // the last few KiB the program wrote to its standard output and error
};

// Starts argv[0] (a path) with the arguments, standard input from /dev/null, standard output and
// error into one pipe, in a process group of its own, and waits for it. A program that runs past
// the time limit is killed with everything it started, and it is killed when the host process ends.
// Nothing is inherited but the three standard streams and the environment.
ChildOutcome RunChildProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit);

// The last line of the output that holds something, with control characters made blanks and cut
// to a length that fits a message line.
std::string LastOutputLine(const std::string& output);

}  // namespace dxf
