#include "ProfileCache.h"

#include <FileDescriptor.h>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace cadwin {

namespace {

// A file of any size is kept, so that reading a large one key by key costs one read of it. What is
// kept beyond the budget goes when another file is kept, the least recently used first; the file
// just kept stays, however large. Reads that alternate between files that are kept keep nothing
// new and evict nothing.
constexpr size_t kMaxCachedFiles = 32;
constexpr size_t kCachedBytesBudget = size_t(256) << 20;

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    explicit FileStamp(const struct stat& info)
        : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified(info.st_mtim), changed(info.st_ctim)
    {
    }
    FileStamp() = default;

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

int64_t Nanoseconds(const timespec& time)
{
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// File times come from a clock that ticks every few milliseconds (every second or two on some file
// systems), so an edit right after our read could leave every stamp as it was. A copy is trusted
// only when the file's last change lies well before the moment we started reading it; until then
// every read reads the file again.
bool IsSettled(const FileStamp& stamp, const timespec& readStart)
{
    const int64_t margin = stamp.changed.tv_nsec == 0 ? 2000000000 : 50000000;
    return Nanoseconds(stamp.changed) < Nanoseconds(readStart) - margin;
}

// Tells which cached files may have changed, without asking the file system about each on every
// read: a watch on each cached file's folder reports every change of a name in it (writes, renames
// over it, creation, deletion) the moment it happens. The comparison reads its options thousands of
// times a second, and one path look-up per read would be most of its cost. Where no watch can be
// had, every read checks the file's stamp as before; a watched entry is still checked once a second,
// for file systems whose remote changes are not reported.
// Set by the kernel's signal when the watch queue receives an event, so that a read asks the queue
// only when there is something in it: an edit made by this process is signalled before the write
// that made it returns, one made by another process within microseconds.
std::atomic<bool> g_changesQueued{true};
std::atomic<uint64_t> g_generation{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "bumped in a signal handler");

void NoteQueuedChanges(int)
{
    g_changesQueued.store(true, std::memory_order_relaxed);
    g_generation.fetch_add(1, std::memory_order_release);
}

class ChangeWatcher {
public:
    ChangeWatcher() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ < 0) return;
        // A real-time signal of its own, restarting interrupted calls: nobody else's handler changes.
        const int signal = SIGRTMIN + 7;
        struct sigaction action {};
        action.sa_handler = &NoteQueuedChanges;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        signalled_ = signal <= SIGRTMAX && sigaction(signal, &action, nullptr) == 0 &&
                     fcntl(fd_, F_SETSIG, signal) == 0 && fcntl(fd_, F_SETOWN, getpid()) == 0 &&
                     fcntl(fd_, F_SETFL, O_NONBLOCK | O_ASYNC) == 0;
    }
    ~ChangeWatcher()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    // Starts watching the folder of path; false when it cannot be watched.
    bool Watch(const std::string& path)
    {
        if (fd_ < 0) return false;
        const std::string folder = FolderOf(path);
        if (folders_.count(folder)) return true;
        const uint32_t events = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                                IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        const int watch = inotify_add_watch(fd_, folder.c_str(), events);
        if (watch < 0) return false;
        folders_[folder] = watch;
        watches_[watch] = folder;
        return true;
    }

    // The paths reported changed since the last call; `everything` when the queue overflowed.
    void Drain(std::unordered_set<std::string>& changed, std::unordered_set<std::string>& changedFolders,
               bool& everything)
    {
        if (fd_ < 0) return;
        if (signalled_ && !g_changesQueued.exchange(false, std::memory_order_relaxed)) return;
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) return;
            for (char* at = buffer; at < buffer + got;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                if (event->mask & IN_Q_OVERFLOW) everything = true;
                auto folder = watches_.find(event->wd);
                if (folder == watches_.end()) continue;
                if (event->len > 0) changed.insert(folder->second + "/" + event->name);
                if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                    changedFolders.insert(folder->second);
                    if (event->mask & IN_IGNORED) {
                        folders_.erase(folder->second);
                        watches_.erase(folder);
                    }
                }
            }
        }
    }

    // Changes reach us by signal: with no change noted, the queue need not be asked.
    bool Signalled() const { return fd_ >= 0 && signalled_; }

    static std::string FolderOf(const std::string& path)
    {
        size_t slash = path.find_last_of('/');
        if (slash == std::string::npos) return ".";
        return slash == 0 ? "/" : path.substr(0, slash);
    }

private:
    int fd_;
    bool signalled_ = false;
    std::unordered_map<std::string, int> folders_;
    std::unordered_map<int, std::string> watches_;
};

timespec Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return now;
}

constexpr int64_t kWatchedRecheck = 1000000000;  // a watched entry is stat-checked once a second

struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const ProfileText> text;  // null: the file is missing
    uint64_t lastUse = 0;
    bool watched = false;
    int64_t checkedAt = 0;  // monotonic nanoseconds of the last stamp check
};

class Cache {
public:
    // A watched entry nothing was reported about, checked within the last second: the file is as
    // it was, and neither a path look-up nor a read is needed.
    bool Trusted(std::string_view path, ProfileRead& read)
    {
        std::lock_guard lock(mutex_);
        DrainChanges();
        auto it = !lastPath_.empty() && lastPath_ == path ? last_ : entries_.find(std::string(path));
        last_ = it;
        if (it == entries_.end()) lastPath_.clear();
        else lastPath_ = path;
        if (it == entries_.end() || !it->second.watched) return false;
        if (Nanoseconds(Now()) - it->second.checkedAt > kWatchedRecheck) return false;
        it->second.lastUse = ++clock_;
        read = it->second.text ? ProfileRead{ProfileReadStatus::kRead, it->second.text}
                               : ProfileRead{ProfileReadStatus::kMissing, nullptr};
        if (watcher_.Signalled()) read.answerHoldsUntil = it->second.checkedAt + kWatchedRecheck;
        return true;
    }

    // Watches path's folder before the file is looked at, so no change after the look can be missed.
    bool StartWatching(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return watcher_.Watch(path);
    }

    void KeepMissing(const std::string& path, bool watched)
    {
        if (!watched) return;
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kMaxCachedFiles && !entries_.count(path)) EvictOldest();
        lastPath_.clear();
        NoteProfileChange();
        entries_[path] = CacheEntry{FileStamp(), nullptr, ++clock_, true, Nanoseconds(Now())};
    }

    std::shared_ptr<const ProfileText> Find(const std::string& path, const FileStamp& stamp)
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(path);
        if (it == entries_.end()) return nullptr;
        if (!it->second.text || !(it->second.stamp == stamp)) {
            lastPath_.clear();
            NoteProfileChange();
            entries_.erase(it);
            return nullptr;
        }
        it->second.lastUse = ++clock_;
        it->second.checkedAt = Nanoseconds(Now());
        return it->second.text;
    }

    void Keep(const std::string& path, const FileStamp& stamp, std::shared_ptr<const ProfileText> text, bool watched)
    {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kMaxCachedFiles && !entries_.count(path)) EvictOldest();
        lastPath_.clear();
        NoteProfileChange();
        entries_[path] = CacheEntry{stamp, std::move(text), ++clock_, watched, Nanoseconds(Now())};
        while (entries_.size() > 1 && CachedBytes() > kCachedBytesBudget) EvictOldest();
    }

    void Forget(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        lastPath_.clear();
        NoteProfileChange();
        entries_.erase(path);
    }

private:
    void DrainChanges()
    {
        std::unordered_set<std::string> changed, changedFolders;
        bool everything = false;
        watcher_.Drain(changed, changedFolders, everything);
        if (changed.empty() && changedFolders.empty() && !everything) return;
        lastPath_.clear();
        NoteProfileChange();
        for (auto it = entries_.begin(); it != entries_.end();) {
            bool stale = everything || changed.count(it->first) ||
                         changedFolders.count(ChangeWatcher::FolderOf(it->first));
            it = stale ? entries_.erase(it) : std::next(it);
        }
    }

    size_t CachedBytes() const
    {
        size_t bytes = 0;
        for (const auto& [path, entry] : entries_) bytes += entry.text ? entry.text->Content().size() : 0;
        return bytes;
    }

    void EvictOldest()
    {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        lastPath_.clear();
        NoteProfileChange();
        if (oldest != entries_.end()) entries_.erase(oldest);
    }

    std::mutex mutex_;
    std::unordered_map<std::string, CacheEntry> entries_;
    // The entry of the last trusted read: most reads ask for the same file as the one before.
    std::unordered_map<std::string, CacheEntry>::iterator last_ = entries_.end();
    std::string lastPath_;
    uint64_t clock_ = 0;
    ChangeWatcher watcher_;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

ProfileReadStatus StatusOfFailedStat(int error)
{
    return (error == ENOENT || error == ENOTDIR) ? ProfileReadStatus::kMissing : ProfileReadStatus::kUnreadable;
}

// Reads the whole file. Only regular files: a pipe or a device would block or never end.
ProfileReadStatus ReadWholeFile(const std::string& path, std::string& content, FileStamp& stamp, bool& settled)
{
    timespec readStart{};
    clock_gettime(CLOCK_REALTIME, &readStart);
    cadposix::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) return StatusOfFailedStat(errno);
    struct stat before {};
    if (::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode)) return ProfileReadStatus::kUnreadable;

    content.clear();
    content.resize(static_cast<size_t>(before.st_size));
    size_t filled = 0;
    for (;;) {
        if (filled == content.size()) content.resize(content.size() + 4096);  // grew while we read
        ssize_t got = ::read(file.get(), content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ProfileReadStatus::kUnreadable;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    content.resize(filled);

    struct stat after {};
    if (::fstat(file.get(), &after) != 0) return ProfileReadStatus::kUnreadable;
    stamp = FileStamp(after);
    settled = FileStamp(before) == stamp && IsSettled(stamp, readStart);
    return ProfileReadStatus::kRead;
}

}  // namespace

ProfileRead ReadProfile(std::string_view pathView, ProfilePurpose purpose)
{
    Cache& cache = TheCache();
    ProfileRead trusted;
    if (purpose == ProfilePurpose::kRead && cache.Trusted(pathView, trusted)) return trusted;
    const std::string path(pathView);

    // A link's target may lie in another folder, whose changes the watch would not see.
    struct stat link {};
    const bool watchable = purpose == ProfilePurpose::kRead && !path.empty() && path[0] == '/' &&
                           (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) && cache.StartWatching(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        cache.Forget(path);
        if (error == ENOENT) cache.KeepMissing(path, watchable);
        return {StatusOfFailedStat(error), nullptr};
    }
    if (!S_ISREG(info.st_mode)) return {ProfileReadStatus::kUnreadable, nullptr};
    if (auto cached = cache.Find(path, FileStamp(info))) return {ProfileReadStatus::kRead, std::move(cached)};

    std::string content;
    FileStamp stamp;
    bool settled = false;
    ProfileReadStatus status = ReadWholeFile(path, content, stamp, settled);
    if (status != ProfileReadStatus::kRead) return {status, nullptr};

    // A copy that may be stale by the next read is scanned once rather than indexed; a watched one
    // cannot go stale unnoticed.
    const bool keep = purpose == ProfilePurpose::kRead && (settled || watchable);
    auto text = std::make_shared<const ProfileText>(std::move(content), keep);
    if (keep) cache.Keep(path, stamp, text, watchable);
    return {ProfileReadStatus::kRead, std::move(text)};
}

void ForgetProfile(const std::string& path)
{
    TheCache().Forget(path);
}

uint64_t ProfileGeneration()
{
    return g_generation.load(std::memory_order_acquire);
}

void NoteProfileChange()
{
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}

int64_t ProfileClock()
{
    return Nanoseconds(Now());
}

}  // namespace cadwin
