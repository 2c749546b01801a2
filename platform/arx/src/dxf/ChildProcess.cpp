#include "dxf/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dxf {
namespace {

constexpr size_t kKeptOutput = 16 * 1024;

using Clock = std::chrono::steady_clock;

void KeepTail(std::string& output, const char* data, size_t size)
{
    output.append(data, size);
    if (output.size() > 2 * kKeptOutput) output.erase(0, output.size() - kKeptOutput);
}

// Reads what is there, a bounded amount so that a program that never stops writing cannot keep
// the caller from its deadline; false once the pipe is closed on the other side (or broken).
bool ReadAvailable(int fd, std::string& output)
{
    char buffer[4096];
    for (int chunk = 0; chunk < 64; ++chunk) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            KeepTail(output, buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
    return true;
}

// Whether the child has ended, without reaping it: while it is a zombie its process id and group
// cannot be given to another process, so the group can still be killed safely.
bool HasEnded(pid_t pid)
{
    siginfo_t info{};
    for (;;) {
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) return info.si_pid == pid;
        if (errno == EINTR) continue;
        return true;  // ECHILD: reaped behind our back (SIGCHLD ignored); nothing to wait for
    }
}

int Reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

void Pause(std::chrono::milliseconds duration)
{
    timespec pause{0, static_cast<long>(duration.count()) * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

// Starts the helper: standard input from /dev/null, output and error into outputFd, a process group
// of its own (a kill reaches whatever it started too), the signals the host ignores or blocks back
// to their defaults, nothing else inherited; and it is killed when the host ends, however the host
// ends (a host killed with -9 would leave it running for minutes). The child does only system
// calls between fork and exec. Returns 0 or the errno of the start.
int Spawn(char* const* arguments, int outputFd, pid_t& pid)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t parent = ::getpid();
    pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the host went before the line above
        ::setpgid(0, 0);
        for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2}) ::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int input = ::open("/dev/null", O_RDONLY);
        int error = input < 0 ? errno : 0;
        if (!error && (::dup2(input, 0) < 0 || ::dup2(outputFd, 1) < 0 || ::dup2(outputFd, 2) < 0)) error = errno;
        if (!error) {
            // The host's own descriptors (windows, drawings, sockets) are none of the helper's business;
            // the report pipe closes on exec and so tells the host that the start went well.
            if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
                for (int fd = 3; fd < 65536; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
            ::execv(arguments[0], arguments);
            error = errno;
        }
        ssize_t ignored = ::write(report[1], &error, sizeof error);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error) && error != 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        return error;
    }
    return 0;
}

}  // namespace

ChildOutcome RunChildProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeLimit)
{
    ChildOutcome outcome;
    if (argv.empty() || argv.front().empty()) {
        outcome.startError = EINVAL;
        return outcome;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        outcome.startError = errno;
        return outcome;
    }
    std::vector<char*> arguments;
    for (const std::string& word : argv) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    pid_t pid = -1;
    const int error = Spawn(arguments.data(), pipeFds[1], pid);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        outcome.startError = error;
        return outcome;
    }
    const int readFd = pipeFds[0];
    ::fcntl(readFd, F_SETFL, ::fcntl(readFd, F_GETFL) | O_NONBLOCK);

    const Clock::time_point deadline = Clock::now() + timeLimit;
    bool pipeOpen = true;
    bool timedOut = false;
    for (;;) {
        if (HasEnded(pid)) {
            if (pipeOpen) ReadAvailable(readFd, outcome.output);
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        // Short waits: the end of the helper is seen soon even when something it started still
        // holds the pipe open.
        const auto wait = std::min(left, std::chrono::milliseconds(pipeOpen ? 50 : 5));
        if (!pipeOpen) {
            Pause(wait);
            continue;
        }
        pollfd watch{readFd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(wait.count()));
        if (ready > 0) pipeOpen = ReadAvailable(readFd, outcome.output);
    }
    // The group goes: on overrun the helper with all it started, after its end what it left behind.
    ::kill(-pid, SIGKILL);
    if (timedOut) ::kill(pid, SIGKILL);
    const int status = Reap(pid);
    ::close(readFd);

    if (timedOut) {
        outcome.end = ChildOutcome::End::TimedOut;
    } else if (status >= 0 && WIFSIGNALED(status)) {
        outcome.end = ChildOutcome::End::Signalled;
        outcome.signal = WTERMSIG(status);
    } else {
        outcome.end = ChildOutcome::End::Exited;
        outcome.exitStatus = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return outcome;
}

std::string LastOutputLine(const std::string& output)
{
    constexpr size_t kLongest = 300;
    size_t end = output.size();
    while (end > 0) {
        const size_t start = output.find_last_of("\r\n", end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        std::string line = output.substr(from, end - from);
        for (char& c : line) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
        }
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) {
            line = line.substr(first, line.find_last_not_of(' ') - first + 1);
            if (line.size() > kLongest) {
                size_t cut = kLongest;
                while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
                line = line.substr(0, cut) + "...";
            }
            return line;
        }
        if (start == std::string::npos) break;
        end = start;
    }
    return {};
}

}  // namespace dxf
