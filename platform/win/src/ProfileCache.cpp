#include "ProfileCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <unordered_map>

namespace cadwin {

namespace {

// Files above this are scanned at every read instead of kept: their bytes exist once, briefly.
constexpr off_t kMaxCachedSize = 64 << 20;
constexpr size_t kMaxCachedFiles = 32;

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

struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const ProfileText> text;
    uint64_t lastUse = 0;
};

class Cache {
public:
    std::shared_ptr<const ProfileText> Find(const std::string& path, const FileStamp& stamp)
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(path);
        if (it == entries_.end()) return nullptr;
        if (!(it->second.stamp == stamp)) {
            entries_.erase(it);
            return nullptr;
        }
        it->second.lastUse = ++clock_;
        return it->second.text;
    }

    void Keep(const std::string& path, const FileStamp& stamp, std::shared_ptr<const ProfileText> text)
    {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= kMaxCachedFiles && !entries_.count(path)) EvictOldest();
        entries_[path] = CacheEntry{stamp, std::move(text), ++clock_};
    }

    void Forget(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        entries_.erase(path);
    }

private:
    void EvictOldest()
    {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        if (oldest != entries_.end()) entries_.erase(oldest);
    }

    std::mutex mutex_;
    std::unordered_map<std::string, CacheEntry> entries_;
    uint64_t clock_ = 0;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

ProfileReadStatus StatusOfFailedStat(int error)
{
    return (error == ENOENT || error == ENOTDIR) ? ProfileReadStatus::kMissing : ProfileReadStatus::kUnreadable;
}

// Reads the whole file. Only regular files: a pipe or a device would block or never end.
ProfileReadStatus ReadWholeFile(const std::string& path, std::string& content, FileStamp& stamp, bool& settled)
{
    timespec readStart{};
    clock_gettime(CLOCK_REALTIME, &readStart);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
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

ProfileRead ReadProfile(const std::string& path, ProfilePurpose purpose)
{
    Cache& cache = TheCache();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        cache.Forget(path);
        return {StatusOfFailedStat(errno), nullptr};
    }
    if (!S_ISREG(info.st_mode)) return {ProfileReadStatus::kUnreadable, nullptr};
    if (auto cached = cache.Find(path, FileStamp(info))) return {ProfileReadStatus::kRead, std::move(cached)};

    std::string content;
    FileStamp stamp;
    bool settled = false;
    ProfileReadStatus status = ReadWholeFile(path, content, stamp, settled);
    if (status != ProfileReadStatus::kRead) return {status, nullptr};

    // A copy that may be stale by the next read is scanned once rather than indexed.
    const bool keep = purpose == ProfilePurpose::kRead && settled && stamp.size <= kMaxCachedSize;
    auto text = std::make_shared<const ProfileText>(std::move(content), keep);
    if (keep) cache.Keep(path, stamp, text);
    return {ProfileReadStatus::kRead, std::move(text)};
}

void ForgetProfile(const std::string& path)
{
    TheCache().Forget(path);
}

}  // namespace cadwin
