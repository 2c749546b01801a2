#include "AtomicFileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace cadwin {

namespace {

// Removes the sibling unless it took the file's place.
class TemporarySibling {
public:
    TemporarySibling() = default;
    ~TemporarySibling()
    {
        // The cause of a failed write stays the last error.
        const int error = errno;
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
        errno = error;
    }
    TemporarySibling(const TemporarySibling&) = delete;
    TemporarySibling& operator=(const TemporarySibling&) = delete;

    bool Create(const std::string& folder, const std::string& name)
    {
        static std::atomic<unsigned> counter{0};
        // A name too long for the folder would fail; the sibling's name need not hold all of it.
        std::string base = name.substr(0, 200);
        for (int attempt = 0; attempt < 32; ++attempt) {
            char suffix[48];
            std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", static_cast<long>(::getpid()), counter++);
            std::string candidate = folder + "." + base + suffix;
            int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd >= 0) {
                fd_ = fd;
                path_ = candidate;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    bool Write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t put = ::write(fd_, bytes.data(), bytes.size());
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(put));
        }
        return true;
    }

    void TakeOver(const struct stat& old)
    {
        ::fchmod(fd_, old.st_mode & 07777);
        // Only a privileged writer can give the file back to its owner; others keep theirs.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] int ignored = ::fchown(fd_, old.st_uid, old.st_gid);
        }
    }

    bool Sync() { return ::fsync(fd_) == 0; }

    bool Close()
    {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

    bool RenameTo(const std::string& target)
    {
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

private:
    int fd_ = -1;
    std::string path_;
};

// The file a write really replaces: through a symbolic link to what it names.
bool ResolveTarget(const std::string& path, std::string& target)
{
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        target = path;
        return true;
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return false;
    target = resolved.get();
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::initializer_list<std::string_view> pieces, FileSync sync)
{
    std::string target;
    if (path.empty() || !ResolveTarget(path, target)) return false;

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !S_ISREG(old.st_mode)) {
        errno = EACCES;
        return false;
    }
    // The rename would bypass a read-only file; the file's own permission decides, as in place.
    if (exists && ::access(target.c_str(), W_OK) != 0) return false;

    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return false;

    TemporarySibling sibling;
    if (!sibling.Create(folder, name)) return false;
    if (exists) sibling.TakeOver(old);
    for (std::string_view piece : pieces) {
        if (!sibling.Write(piece)) return false;
    }
    if (sync == FileSync::kSynced && !sibling.Sync()) return false;
    if (!sibling.Close()) return false;
    return sibling.RenameTo(target);
}

}  // namespace cadwin
