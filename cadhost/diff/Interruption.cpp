#include "Interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace interruption {

namespace {

// Fixed room, so that the handler reads plain memory and calls nothing but unlink and rmdir.
constexpr int kEntries = 32;
constexpr size_t kPathRoom = 4096;

struct Entry {
    std::atomic<bool> used{false};
    bool folder = false;
    char path[kPathRoom] = {0};
};

Entry g_entries[kEntries];
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void Handle(int signal)
{
    // Files first, so that the folders they are in are empty when their turn comes.
    for (Entry& entry : g_entries) {
        if (entry.used.load() && !entry.folder) ::unlink(entry.path);
    }
    for (Entry& entry : g_entries) {
        if (entry.used.load() && entry.folder) ::rmdir(entry.path);
    }
    // Ended as the signal ends a program, so that the caller sees which one it was.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
}

}  // namespace

void RemoveOnSignal()
{
    struct sigaction action {};
    action.sa_handler = &Handle;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kSignals) {
        struct sigaction before {};
        ::sigaction(signal, nullptr, &before);
        // A signal the caller had us ignore (nohup, a shell's background job) stays ignored.
        if (before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

int Remember(const std::string& path, bool folder)
{
    if (path.empty() || path.size() >= kPathRoom) return -1;
    for (int i = 0; i < kEntries; ++i) {
        Entry& entry = g_entries[i];
        if (entry.used.load()) continue;
        entry.folder = folder;
        std::memcpy(entry.path, path.c_str(), path.size() + 1);
        entry.used.store(true);
        return i;
    }
    return -1;
}

void Forget(int entry)
{
    if (entry >= 0 && entry < kEntries) g_entries[entry].used.store(false);
}

HeldSignals::HeldSignals()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kSignals) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &m_before);
}

HeldSignals::~HeldSignals()
{
    ::sigprocmask(SIG_SETMASK, &m_before, nullptr);
}

}  // namespace interruption
