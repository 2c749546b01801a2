#include <ProcessLaunch.h>

#include <FileDescriptor.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

// POSIX leaves this declaration to the program. Passing it to the spawn gives the child this
// process's environment.
extern char** environ;

namespace cadposix {
namespace {

using Clock = std::chrono::steady_clock;

// Frees the spawn records on every way out.
class SpawnSetup {
public:
    SpawnSetup()
    {
        // One flag per record, since destroying a record whose init failed is undefined: if only
        // the second init fails, the destructor still frees the first.
        m_actionsReady = ::posix_spawn_file_actions_init(&actions) == 0;
        m_attributesReady = ::posix_spawnattr_init(&attributes) == 0;
    }
    ~SpawnSetup()
    {
        if (m_actionsReady) ::posix_spawn_file_actions_destroy(&actions);
        if (m_attributesReady) ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    bool Ready() const { return m_actionsReady && m_attributesReady; }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

private:
    bool m_actionsReady = false;
    bool m_attributesReady = false;
};

int RouteStream(posix_spawn_file_actions_t& actions, int descriptor, int stream, int nowhereMode)
{
    if (descriptor >= 0) return ::posix_spawn_file_actions_adddup2(&actions, descriptor, stream);
    if (nowhereMode < 0) return 0;  // stays ours
    return ::posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", nowhereMode, 0);
}

// The signals a started program gets at their defaults, whatever this process does with them.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2};

// As Spawn below, for a program that ends with this process: the kernel kills it when we end
// (PR_SET_PDEATHSIG), which posix_spawn cannot ask for, so fork and exec, with nothing but
// system calls between them.
int SpawnEndingWithUs(const StartRequest& request, std::vector<char*>& argv, pid_t& pid)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t parent = ::getpid();
    const bool searchPath = request.arguments.front().find('/') == std::string::npos;
    pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (pid == 0) {
        int error = 0;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // we went before the line above took
        ::setsid();
        for (int signal : kDefaultSignals) ::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int input = ::open("/dev/null", O_RDONLY);
        if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) error = errno;
        const int output = request.outputDescriptor >= 0 ? request.outputDescriptor : ::open("/dev/null", O_WRONLY);
        if (!error && (output < 0 || ::dup2(output, STDOUT_FILENO) < 0)) error = errno;
        if (!error && request.errorDescriptor >= 0 && ::dup2(request.errorDescriptor, STDERR_FILENO) < 0) error = errno;
        if (!error && !request.directory.empty() && ::chdir(request.directory.c_str()) != 0) error = errno;
        if (!error) {
            // Only the standard streams go across exec; the report pipe's closing there tells that
            // it went well.
            if (::close_range(STDERR_FILENO + 1, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
                for (int fd = STDERR_FILENO + 1; fd < 65536; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
            if (searchPath) ::execvp(argv[0], argv.data());
            else ::execv(argv[0], argv.data());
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
    if (got != static_cast<ssize_t>(sizeof error) || error == 0) return 0;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return error;
}

// Starts the program and leaves waiting for it to the caller: 0 and its process id, or the errno.
int Spawn(const StartRequest& request, pid_t& pid)
{
    pid = -1;
    if (request.arguments.empty() || request.arguments.front().empty()) return ENOENT;
    if (request.endsWithUs) {
        std::vector<char*> argv;
        for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        return SpawnEndingWithUs(request, argv, pid);
    }
    SpawnSetup setup;
    if (!setup.Ready()) return ENOMEM;
    int failed = ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!failed) failed = RouteStream(setup.actions, request.outputDescriptor, STDOUT_FILENO, O_WRONLY);
    if (!failed) failed = RouteStream(setup.actions, request.errorDescriptor, STDERR_FILENO, -1);
    if (!failed && !request.directory.empty()) {
        failed = ::posix_spawn_file_actions_addchdir_np(&setup.actions, request.directory.c_str());
    }
    // Only the standard streams: the program must not hold our files, windows, pipes or sockets.
    if (!failed) failed = ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    // Its own session, no signal blocked, and the signals we ignore (SIGPIPE) at their defaults: a
    // program started for the user outlives the host's terminal and behaves as if started by hand,
    // and one stopped for running too long is stopped with all it started (its session's group).
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : kDefaultSignals) sigaddset(&defaults, signal);
    if (!failed) failed = ::posix_spawnattr_setsigmask(&setup.attributes, &none);
    if (!failed) failed = ::posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    if (!failed) {
        failed = ::posix_spawnattr_setflags(&setup.attributes,
                                            POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    }
    if (failed) return failed;

    std::vector<char*> argv;
    for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const bool searchPath = request.arguments.front().find('/') == std::string::npos;
    return searchPath ? ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ)
                      : ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
}

void WaitInBackground(std::shared_ptr<StartedProgram> program)
{
    std::thread([program] {
        int status = 0;
        pid_t ended = -1;
        do {
            ended = ::waitpid(program->Pid(), &status, 0);
        } while (ended < 0 && errno == EINTR);
        // Someone else reaped it (ECHILD): it has ended all the same, how is not known.
        program->Ended(ended < 0 ? -1 : status);
    }).detach();
}

constexpr size_t kKeptOutput = 16 * 1024;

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

// Whether the program has ended, without reaping it: while it is a zombie its process id, and so
// its session's group, cannot be given to another process, so the group can still be killed safely.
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

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<int> StartedProgram::WaitForExit(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_ended.wait_for(lock, timeout, [this] { return m_status.has_value(); });
    return m_status;
}

void StartedProgram::Ended(int status)
{
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
    }
    m_ended.notify_all();
}

int StartProgram(const StartRequest& request, std::shared_ptr<StartedProgram>& program)
{
    program.reset();
    pid_t pid = -1;
    if (const int error = Spawn(request, pid)) return error;
    program = std::make_shared<StartedProgram>(pid);
    WaitInBackground(program);
    return 0;
}

ProgramRun RunProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds timeLimit, ErrorStream errors)
{
    ProgramRun run;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        run.startError = errno;
        return run;
    }
    FileDescriptor reading(ends[0]);
    pid_t pid = -1;
    {
        FileDescriptor writing(ends[1]);
        StartRequest request;
        request.arguments = arguments;
        request.outputDescriptor = writing.get();
        if (errors == ErrorStream::IntoTheOutput) request.errorDescriptor = writing.get();
        request.endsWithUs = true;
        run.startError = Spawn(request, pid);
    }
    if (run.startError != 0) return run;
    ::fcntl(reading.get(), F_SETFL, ::fcntl(reading.get(), F_GETFL) | O_NONBLOCK);

    const Clock::time_point deadline = Clock::now() + timeLimit;
    bool pipeOpen = true;
    bool timedOut = false;
    for (;;) {
        if (HasEnded(pid)) {
            if (pipeOpen) ReadAvailable(reading.get(), run.output);
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        // Short waits: the program's end is seen soon even when something it started still holds
        // the pipe open.
        const auto wait = std::min(left, std::chrono::milliseconds(pipeOpen ? 50 : 5));
        if (!pipeOpen) {
            Pause(wait);
            continue;
        }
        pollfd watch{reading.get(), POLLIN, 0};
        if (::poll(&watch, 1, static_cast<int>(wait.count())) > 0) pipeOpen = ReadAvailable(reading.get(), run.output);
    }
    // The group goes: on overrun the program with all it started, after its end what it left behind.
    ::kill(-pid, SIGKILL);
    if (timedOut) ::kill(pid, SIGKILL);
    const int status = Reap(pid);

    if (timedOut) {
        run.end = ProgramRun::End::TimedOut;
    } else if (status >= 0 && WIFSIGNALED(status)) {
        run.end = ProgramRun::End::Signalled;
        run.signal = WTERMSIG(status);
    } else {
        run.end = ProgramRun::End::Exited;
        run.exitStatus = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line, Quoting quoting)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;  // the quote the text is in, if any
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote == '\'') {
            if (c == '\'') quote = 0;
            else word += c;
            continue;
        }
        if (quote == '"') {
            const bool escapes = i + 1 < line.size() &&
                                 (quoting == Quoting::DoubleQuotes || line[i + 1] == '"' || line[i + 1] == '\\');
            if (c == '\\' && escapes) {
                word += line[++i];
            } else if (c == '"') {
                quote = 0;
            } else {
                word += c;
            }
            continue;
        }
        if (IsBlank(c)) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '"' || (c == '\'' && quoting == Quoting::ShellLike)) {
            quote = c;
        } else {
            word += c;
        }
    }
    if (quote && quoting == Quoting::ShellLike) return std::nullopt;
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace cadposix
