// Work over a range cut into chunks, the chunks run side by side on a few threads.
#pragma once

#include <cstddef>
#include <functional>

// The threads the renderer uses for a large drawing: the machine's cores, at most eight.
unsigned RenderThreads();

// Runs work(begin, end) over [0, count) in chunks of `chunk` items, on up to `threads` threads (the
// caller's among them), each thread taking the next chunk in turn. Returns once every chunk is done;
// the first exception a chunk threw is thrown again then. With one thread, one chunk, or no thread
// to be had, the chunks run on the caller's thread in order.
void RunChunksSideBySide(size_t count, size_t chunk, unsigned threads, const std::function<void(size_t, size_t)>& work);
