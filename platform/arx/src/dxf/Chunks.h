// Work on a large drawing cut into pieces that run side by side: a drawing of a million entities
// is read and written in a fraction of the time one core takes. Small work stays on the calling
// thread. The pieces share nothing but what the caller hands them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace dxf {

// How many pieces work of `size` units is cut into: one a core, at most eight, none of fewer
// than `smallest` units. A count asked for (the tests' way to cut small work) is taken as it is.
inline size_t ChunkCount(size_t size, size_t smallest, size_t asked = 0)
{
    if (asked > 0) return asked;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<size_t>(size / std::max<size_t>(smallest, 1), 1, std::min<size_t>(cores, 8));
}

// body(i) for every i below count, the first on the calling thread; returns when all are done.
// An exception from any piece is thrown again here, once every piece has ended.
template <typename Body>
void RunChunks(size_t count, Body body)
{
    std::vector<std::exception_ptr> failures(count);
    auto run = [&](size_t i) {
        try {
            body(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(count > 0 ? count - 1 : 0);
    try {
        for (size_t i = 1; i < count; ++i) threads.emplace_back(run, i);
    } catch (...) {
        // No thread to spare: the rest runs here.
        for (size_t i = threads.size() + 1; i < count; ++i) run(i);
    }
    if (count > 0) run(0);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace dxf
