#include <standin_os.h>

#include "HeldDirectory.h"

#include <FileDescriptor.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using cadwin::HeldDirectory;

namespace {

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool IsLink(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The folder itself, never what a link of that name points to: made with access for the owner
// only when missing, refused when it is a link, no folder or another user's, and closed to others
// when it is open to them. Checked and changed through the descriptor, so that a link put in its
// place meanwhile is not followed.
cadposix::FileDescriptor OpenPrivate(const std::string& path)
{
    if (path.empty()) return cadposix::FileDescriptor(-1);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return cadposix::FileDescriptor(-1);
    cadposix::FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (folder.get() < 0) {
        // What O_NOFOLLOW meets at a link, as the last error says it.
        if (errno == ENOTDIR || errno == ELOOP) errno = IsLink(path) ? ELOOP : ENOTDIR;
        return cadposix::FileDescriptor(-1);
    }
    if (::fstat(folder.get(), &info) != 0) return cadposix::FileDescriptor(-1);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        errno = EACCES;
        return cadposix::FileDescriptor(-1);
    }
    if ((info.st_mode & 077) != 0 && ::fchmod(folder.get(), 0700) != 0) return cadposix::FileDescriptor(-1);
    return folder;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

HANDLE Hold(const std::string& given)
{
    const std::string path = WithoutTrailingSeparators(given);
    // The folder may be replaced while we wait for its lock (another job's cleanup): then the lock
    // holds a folder the path no longer names, and we try the new one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        cadposix::FileDescriptor folder = OpenPrivate(path);
        if (folder.get() < 0) return INVALID_HANDLE_VALUE;
        int locked;
        do {
            locked = ::flock(folder.get(), LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) return INVALID_HANDLE_VALUE;
        struct stat held {}, named {};
        if (::fstat(folder.get(), &held) != 0) return INVALID_HANDLE_VALUE;
        if (::lstat(path.c_str(), &named) != 0 || !SameFile(held, named)) continue;
        // Whole before it takes the descriptor: a failed allocation must not leave the lock held.
        auto holding = std::make_unique<HeldDirectory>();
        holding->path = path;
        holding->folder = std::move(folder);
        return holding.release();
    }
    return INVALID_HANDLE_VALUE;
}

BOOL AcceptsFile(HANDLE handle, const std::string& name)
{
    if (handle == INVALID_HANDLE_VALUE || !handle || name.empty() || name.find('/') != std::string::npos) return FALSE;
    const HeldDirectory& held = *static_cast<const HeldDirectory*>(handle);
    if (!cadwin::StillNamesHeldFolder(held)) return FALSE;
    struct stat file {};
    if (::fstatat(held.folder.get(), name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return FALSE;
        errno = 0;
        return TRUE;
    }
    if (S_ISLNK(file.st_mode)) {
        errno = ELOOP;
        return FALSE;
    }
    if (!S_ISREG(file.st_mode) || file.st_uid != ::geteuid()) {
        errno = EACCES;
        return FALSE;
    }
    // A file made read-only is not replaced behind its permission.
    return ::faccessat(held.folder.get(), name.c_str(), W_OK, AT_EACCESS) == 0 ? TRUE : FALSE;
}

}  // namespace

namespace cadwin {

bool StillNamesHeldFolder(const HeldDirectory& held)
{
    struct stat folder {}, named {};
    if (::fstat(held.folder.get(), &folder) != 0) return false;
    if (::lstat(held.path.c_str(), &named) != 0) return false;
    if (SameFile(folder, named)) return true;
    errno = S_ISLNK(named.st_mode) ? ELOOP : EACCES;
    return false;
}

}  // namespace cadwin

// No exception leaves these calls: a failed allocation is a failure for want of memory.
template <typename Result, typename Body>
Result WithoutExceptions(Result failure, Body body)
{
    try {
        return body();
    } catch (...) {
        errno = ENOMEM;
        return failure;
    }
}

BOOL EnsurePrivateDirectoryA(const char* path)
{
    return WithoutExceptions(BOOL(FALSE), [&] {
        return path && OpenPrivate(WithoutTrailingSeparators(path)).get() >= 0 ? TRUE : FALSE;
    });
}

BOOL EnsurePrivateDirectoryW(const wchar_t* path)
{
    return WithoutExceptions(BOOL(FALSE), [&] {
        return path ? EnsurePrivateDirectoryA(cadtext::Utf8FromWide(path).c_str()) : FALSE;
    });
}

HANDLE HoldPrivateDirectoryA(const char* path)
{
    return WithoutExceptions(INVALID_HANDLE_VALUE, [&] { return path ? Hold(path) : INVALID_HANDLE_VALUE; });
}

HANDLE HoldPrivateDirectoryW(const wchar_t* path)
{
    return WithoutExceptions(INVALID_HANDLE_VALUE,
                             [&] { return path ? Hold(cadtext::Utf8FromWide(path)) : INVALID_HANDLE_VALUE; });
}

BOOL HeldDirectoryAcceptsFileA(HANDLE folder, const char* name)
{
    return WithoutExceptions(BOOL(FALSE), [&] { return name ? AcceptsFile(folder, name) : FALSE; });
}

BOOL HeldDirectoryAcceptsFileW(HANDLE folder, const wchar_t* name)
{
    return WithoutExceptions(BOOL(FALSE),
                             [&] { return name ? AcceptsFile(folder, cadtext::Utf8FromWide(name)) : FALSE; });
}

BOOL IsOtherUsersLinkA(const char* path)
{
    return WithoutExceptions(BOOL(FALSE), [&] {
        if (!path) return FALSE;
        struct stat info {};
        if (::lstat(WithoutTrailingSeparators(path).c_str(), &info) != 0) return FALSE;
        return S_ISLNK(info.st_mode) && info.st_uid != ::geteuid() ? TRUE : FALSE;
    });
}

BOOL IsOtherUsersLinkW(const wchar_t* path)
{
    return WithoutExceptions(BOOL(FALSE),
                             [&] { return path ? IsOtherUsersLinkA(cadtext::Utf8FromWide(path).c_str()) : FALSE; });
}

void ReleaseHeldDirectory(HANDLE folder)
{
    if (folder == INVALID_HANDLE_VALUE || !folder) return;
    auto* held = static_cast<HeldDirectory*>(folder);
    // The last error stays what the call before said: releasing is what every way out does.
    const int error = errno;
    // Called on every way out, an allocation failure's unwinding included. A staging folder that
    // cannot be removed now is what a dead writer leaves: the next writer removes it.
    try {
        if (held->staged && !held->replaced) cadwin::RemoveUnusedStaging(*held);
    } catch (...) {
    }
    // Closing the descriptor lets the lock go.
    delete held;
    errno = error;
}
