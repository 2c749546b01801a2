// A FIFO named as a file, for the tests of readers that must not wait on one. A reader that opens
// it blocking waits for a writer forever; so that such a fault fails its test instead of hanging
// it, WhileFifoWaits opens the FIFO for writing when the action has not come back in time, which
// lets the waiting reader go on.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

namespace fixtures {

inline bool MakeFifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// Runs the action on a thread of its own; true when it came back by itself within the patience.
template <class Action>
bool ReturnsWhileFifoWaits(const std::string& fifo, Action action,
                           std::chrono::seconds patience = std::chrono::seconds(20))
{
    std::future<void> running = std::async(std::launch::async, action);
    if (running.wait_for(patience) == std::future_status::ready) {
        running.get();
        return true;
    }
    // The reader is in open(): a writer's arrival ends its wait, and closing at once gives it an
    // empty file. Again until it has come back (it may open the FIFO more than once).
    while (running.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    running.get();
    return false;
}

}  // namespace fixtures
