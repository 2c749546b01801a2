// A large drawing file mapped from the system's cache instead of read into fresh memory: the pages
// are there already, so there is nothing to clear and nothing to copy.
//
// A mapping reads the file as it is now, not as it was: a file cut short under it would end the
// program with SIGBUS at the first read past its new end (a private mapping loses its pages on
// truncation too). So every mapping is listed for a SIGBUS handler, which puts zero pages in place
// of the pages from the fault to the mapping's end and lets the read go on; the drawing then tells
// it lost bytes, and is not saved. Faults in memory that is no mapping of ours go to the handler
// there was before, or end the program as they would have.
#include "dxf/DxfModel.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace dxf {

namespace {

// Mappings held at once: a comparison holds two drawings, a folder job a few more. Beyond that a
// file is read into memory.
constexpr size_t kGuardedSlots = 64;

struct GuardedRange {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> lost{false};
};

GuardedRange g_guarded[kGuardedSlots];
struct sigaction g_previous {};
std::mutex g_slotsMutex;
size_t g_pageSize = 4096;

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (GuardedRange& range : g_guarded) {
        const uintptr_t begin = range.begin.load(std::memory_order_acquire);
        const uintptr_t end = range.end.load(std::memory_order_acquire);
        if (begin == 0 || at < begin || at >= end) continue;
        const uintptr_t page = at & ~(uintptr_t(g_pageSize) - 1);
        void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) break;
        range.lost.store(true, std::memory_order_release);
        return;  // the read is done again, on zeros
    }
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN && !(g_previous.sa_flags & SA_SIGINFO)) {
        g_previous.sa_handler(signal);
        return;
    }
    // The fault comes again on return and ends the program as it would have without us.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
}

bool InstallHandler()
{
    static const bool installed = [] {
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pageSize > 0) g_pageSize = static_cast<size_t>(pageSize);
        struct sigaction action {};
        action.sa_sigaction = &OnBusError;
        action.sa_flags = SA_SIGINFO;
        ::sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &g_previous) == 0;
    }();
    return installed;
}

GuardedRange* TakeSlot(uintptr_t begin, uintptr_t end)
{
    std::lock_guard lock(g_slotsMutex);
    for (GuardedRange& range : g_guarded) {
        if (range.begin.load(std::memory_order_relaxed) != 0) continue;
        range.lost.store(false, std::memory_order_relaxed);
        range.end.store(end, std::memory_order_relaxed);
        range.begin.store(begin, std::memory_order_release);
        return &range;
    }
    return nullptr;
}

}  // namespace

struct FileBytes::Mapping {
    void* address = nullptr;
    size_t length = 0;
    GuardedRange* guard = nullptr;

    ~Mapping()
    {
        if (!guard) return;
        // Off the list before the pages go, so that a fault there is no longer taken for ours.
        {
            std::lock_guard lock(g_slotsMutex);
            guard->begin.store(0, std::memory_order_release);
            guard->end.store(0, std::memory_order_release);
        }
        ::munmap(address, length);
    }
};

bool FileBytes::Map(int fd, size_t size)
{
    if (size == 0 || !InstallHandler()) return false;
    auto mapping = std::make_shared<Mapping>();
    // Populated at once: every page is read, and the cache holds them already.
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (address == MAP_FAILED) return false;
    const size_t length = (size + g_pageSize - 1) / g_pageSize * g_pageSize;
    const auto begin = reinterpret_cast<uintptr_t>(address);
    GuardedRange* guard = TakeSlot(begin, begin + length);
    if (!guard) {
        ::munmap(address, size);
        return false;
    }
    mapping->address = address;
    mapping->length = length;
    mapping->guard = guard;
    m_owned = std::string();
    m_mapping = std::move(mapping);
    m_mapped = static_cast<const char*>(address);
    m_mappedSize = size;
    return true;
}

bool FileBytes::Lost() const
{
    return m_mapping && m_mapping->guard->lost.load(std::memory_order_acquire);
}

}  // namespace dxf
