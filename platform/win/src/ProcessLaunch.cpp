/*
 * Launches programs with posix_spawn, follows each one to its exit, and splits command lines into
 * words. StartProgram turns a StartRequest into spawn records, starts the program and shares its
 * ChildProcess between the caller and a detached thread. That thread blocks in waitpid and passes
 * the status to Ended, which wakes a caller sitting in WaitForExit; the mutex guards the status
 * between them. RunForOutput builds on this with a pipe: it reads until the pipe ends or the time
 * is up, then asks for the exit status. SplitCommandLine stands apart and works on text alone.
 */
#include "ProcessLaunch.h"

#include "FileDescriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

// POSIX leaves this declaration to the program. Passing it to the spawn gives the child this
// process's environment.
extern char** environ;

namespace cadwin {
namespace {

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

// The lambda's copy of the pointer keeps the ChildProcess alive until waitpid returns, even when
// the caller has dropped its own.
void WaitInBackground(std::shared_ptr<ChildProcess> child)
{
    std::thread([child] {
        int status = 0;
        pid_t ended = -1;
        do {
            ended = ::waitpid(child->Pid(), &status, 0);
        } while (ended < 0 && errno == EINTR);
        // Someone else reaped it (ECHILD): it has ended all the same, how is not known.
        child->Ended(ended < 0 ? -1 : status);
    }).detach();
}

}  // namespace

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The condition is tested before sleeping, so a program that has already ended answers at once
    // and a zero timeout merely looks.
    m_ended.wait_for(lock, timeout, [this] { return m_status.has_value(); });
    return m_status;
}

void ChildProcess::Ended(int status)
{
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
    }
    m_ended.notify_all();
}

int StartProgram(const StartRequest& request, std::shared_ptr<ChildProcess>& child)
{
    child.reset();
    if (request.arguments.empty() || request.arguments.front().empty()) return ENOENT;
    SpawnSetup setup;
    if (!setup.Ready()) return ENOMEM;
    int failed = ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!failed && request.outputDescriptor >= 0) {
        // Must be added before the closefrom below: the actions run in the order added, and
        // descriptor 7, say, would be closed before it could become standard output.
        failed = ::posix_spawn_file_actions_adddup2(&setup.actions, request.outputDescriptor, STDOUT_FILENO);
    } else if (!failed) {
        failed = ::posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (!failed && !request.directory.empty()) {
        failed = ::posix_spawn_file_actions_addchdir_np(&setup.actions, request.directory.c_str());
    }
    // Only standard error stays shared: the program must not hold our files, pipes or sockets.
    if (!failed) failed = ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    // Its own session, no signal blocked, and the signals we ignore (SIGPIPE) at their defaults: a
    // program started for the user outlives the host's terminal and behaves as if started by hand.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2}) {
        sigaddset(&defaults, signal);
    }
    if (!failed) failed = ::posix_spawnattr_setsigmask(&setup.attributes, &none);
    if (!failed) failed = ::posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    if (!failed) {
        // Without these flags the spawn disregards the mask and the default set prepared above.
        failed = ::posix_spawnattr_setflags(&setup.attributes,
                                            POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    }
    if (failed) return failed;

    std::vector<char*> argv;
    // The pointers borrow the request's strings, which outlive the spawn call; the cast only suits
    // its signature.
    for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool searchPath = request.arguments.front().find('/') == std::string::npos;
    const int error = searchPath ? ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ)
                                 : ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    if (error) return error;
    child = std::make_shared<ChildProcess>(pid);
    WaitInBackground(child);
    return 0;
}

bool RunForOutput(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout, std::string& output)
{
    output.clear();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    cadposix::FileDescriptor reading(ends[0]);
    cadposix::FileDescriptor writing(ends[1]);
    StartRequest request;
    request.arguments = arguments;
    request.outputDescriptor = writing.get();
    std::shared_ptr<ChildProcess> child;
    if (StartProgram(request, child) != 0) return false;
    // While our own copy of the writing end is open, the read below would never see the end of the
    // output.
    writing.Close();

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char chunk[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{reading.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        const ssize_t count = ::read(reading.get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        output.append(chunk, static_cast<size_t>(count));
    }
    // The exit shares the reading's deadline: with 2000 ms given and the output ended after 1500,
    // 500 remain. A deadline already past counts as 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    std::optional<int> status = child->WaitForExit(std::max(left, std::chrono::milliseconds(0)));
    if (!status) {
        // A program that hangs is not waited for: it is stopped, and its answer does not count.
        ::kill(child->Pid(), SIGKILL);
        return false;
    }
    // The -1 stored when the status is unknown does not pass WIFEXITED, so it gives false too.
    return WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    // Tells an empty quoted word from no word at all: a "" b gives three words, the middle one
    // empty.
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A backslash that ends the line has nothing to make plain and is kept as itself, as
            // is one outside quotes.
            if (c == '\\' && i + 1 < line.size()) {
                word += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '"') {
            quoted = true;
        } else {
            word += c;
        }
    }
    // No blank follows the last word, so it is added here; an unclosed quote simply runs to the
    // end of the line.
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace cadwin
