// Processes the tests start and must see gone: whether one has ended, and a wait for it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace fixtures {

// Whether a process has ended (gone, or a zombie nobody reaped yet).
inline bool ProcessEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

// Whether it ends within about two seconds: a killed process is not gone at once.
inline bool ProcessEndsSoon(pid_t pid)
{
    for (int i = 0; i < 200 && !ProcessEnded(pid); ++i) ::usleep(10000);
    return ProcessEnded(pid);
}

}  // namespace fixtures
