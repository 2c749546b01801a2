// Runs the console host on a script and collects what it printed and its exit status.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace console {

struct HostRun {
    int status = -1;
    std::string output;
};

inline std::string HostPath(int release)
{
    return std::string(DWGDELTA_BINARY_DIR) + "/cadhost/cadhost" + std::to_string(release);
}

inline std::string ModulePath(int release)
{
    return std::string(DWGDELTA_BINARY_DIR) + "/modules/dwgdelta" + std::to_string(release) + ".arx";
}

// The script goes to the host's standard input; arguments come after --console. The host's address
// space is limited to addressSpace bytes (0: not limited). A host ended by a signal gives 128 and
// the signal's number, as a shell says it.
inline HostRun RunHost(int release, const std::string& script, const std::vector<std::string>& arguments = {},
                       rlim_t addressSpace = 0)
{
    HostRun run;
    int input[2], output[2];
    // Closed on exec: hosts started at once from several threads must not hold each other's pipes
    // open (a host reads its script up to the end of its input).
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return run;
    pid_t child = fork();
    if (child == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(input[1]);
        close(output[0]);
        if (addressSpace) {
            const rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<std::string> words = {HostPath(release), "--console"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    ssize_t ignored = write(input[1], script.data(), script.size());
    (void)ignored;
    close(input[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return run;
}

inline bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

inline size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace console
