/*
 * Shares chunks out through one atomic counter, from which the caller's thread and its helpers
 * each draw the next index until none is left.
 */
#include "SideBySide.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

unsigned RenderThreads()
{
    // hardware_concurrency may report 0 when the number is unknown; the lower bound turns that
    // into one thread.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void RunChunksSideBySide(size_t count, size_t chunk, unsigned threads, const std::function<void(size_t, size_t)>& work)
{
    chunk = std::max<size_t>(chunk, 1);
    // Rounded up: 10 items in chunks of 4 make 3 chunks, the last covering items 8 and 9.
    const size_t chunks = (count + chunk - 1) / chunk;
    std::atomic<size_t> next{0};
    std::mutex faultMutex;
    std::exception_ptr fault;
    auto run = [&] {
        for (;;) {
            const size_t index = next.fetch_add(1);
            if (index >= chunks) return;
            const size_t begin = index * chunk;
            try {
                work(begin, std::min(count, begin + chunk));
            } catch (...) {
                std::lock_guard lock(faultMutex);
                if (!fault) fault = std::current_exception();
                next.store(chunks);  // the chunks not begun are left
            }
        }
    };
    std::vector<std::thread> helpers;
    const size_t wanted = std::min<size_t>(threads, chunks);
    // Counting starts at 1 because the caller's thread takes a share as well.
    for (size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // fewer helpers: the rest of the chunks run on the threads there are
        }
    }
    run();
    // The helpers use this function's locals by reference, so they must finish before it returns
    // or throws.
    for (std::thread& helper : helpers) helper.join();
    if (fault) std::rethrow_exception(fault);
}
