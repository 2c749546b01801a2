// A held folder replaced whole: its next contents are written into a staging folder beside it,
// which then takes its place by one exchange of the two names, so that whenever the writer dies
// the folder's path names the earlier contents whole or the new ones whole. Everything here works
// on open folders (entries looked at, moved and removed relative to them), so no link put in the
// way is followed.
#include <standin_os.h>

#include "HeldDirectory.h"

#include <FileDescriptor.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using cadwin::HeldDirectory;

namespace {

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The staging folders of a folder are named ".<name>.staging-" and six characters of mkdtemp's. A
// long name is cut and a hash of the whole added, so that the name stays within a file name's limit
// and the staging folders of two long names never mix.
constexpr std::string_view kStagingMark = ".staging-";
constexpr size_t kTemplateLength = 6;

std::string StagingPrefix(const std::string& name)
{
    if (name.size() <= 200) return "." + name + std::string(kStagingMark);
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return "." + name.substr(0, 180) + "~" + digits + std::string(kStagingMark);
}

bool IsStagingName(std::string_view entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + kTemplateLength || entry.substr(0, prefix.size()) != prefix) return false;
    for (char c : entry.substr(prefix.size())) {
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric) return false;
    }
    return true;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// One of the writer's files, or a temporary file that writing one leaves when the writer dies: the
// profile functions' "." + name + ".<pid>.<n>.tmp", the drawing writer's name + ".~<pid>-...tmp".
bool IsOwnEntry(std::string_view entry, const std::vector<std::string>& ownNames)
{
    for (const std::string& own : ownNames) {
        if (entry == own) return true;
        if (!EndsWith(entry, ".tmp")) continue;
        if (StartsWith(entry, "." + own.substr(0, 200) + ".") || StartsWith(entry, own + ".~")) return true;
    }
    return false;
}

struct ListingClose {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

// The names in an open folder. The listing is closed on every way out: it shares the folder's
// lock, and one left open would keep the folder held.
std::vector<std::string> EntriesOf(int folder)
{
    std::vector<std::string> names;
    const int listed = ::dup(folder);
    if (listed < 0) return names;
    std::unique_ptr<DIR, ListingClose> listing(::fdopendir(listed));
    if (!listing) {
        ::close(listed);
        return names;
    }
    ::rewinddir(listing.get());
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

// Moves an entry from one open folder to another, never over something of the same name there.
bool MoveWithoutReplacing(int from, const std::string& name, int to)
{
    if (::renameat2(from, name.c_str(), to, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL) return false;
    // A file system without the flag: the look and the move are two steps there.
    struct stat there {};
    if (::fstatat(to, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return false;
    return ::renameat(from, name.c_str(), to, name.c_str()) == 0;
}

// Empties a folder that is no longer anybody's result: the writer's own files go, everything else
// is carried into `carryTo` (when there is one), then the folder itself goes if that emptied it.
void DisposeOfFolder(int parent, const std::string& name, int folder, const std::vector<std::string>& ownNames,
                     int carryTo)
{
    for (const std::string& entry : EntriesOf(folder)) {
        struct stat info {};
        if (::fstatat(folder, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && IsOwnEntry(entry, ownNames)) {
            ::unlinkat(folder, entry.c_str(), 0);
            continue;
        }
        if (carryTo >= 0) MoveWithoutReplacing(folder, entry, carryTo);
    }
    struct stat opened {}, named {};
    if (::fstat(folder, &opened) != 0 || ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (SameFile(opened, named)) ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);  // stays unless empty
}

// What writers of this folder that died left beside it: staging folders of the user's own that no
// live writer holds. The user's files among them go back into the folder.
void RemoveLeftovers(int parent, const std::string& name, int heldFolder, const std::vector<std::string>& ownNames)
{
    const std::string prefix = StagingPrefix(name);
    for (const std::string& entry : EntriesOf(parent)) {
        if (!IsStagingName(entry, prefix)) continue;
        struct stat named {}, opened {};
        if (::fstatat(parent, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(named.st_mode) || named.st_uid != ::geteuid()) continue;
        cadposix::FileDescriptor leftover(
            ::openat(parent, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (leftover.get() < 0 || ::fstat(leftover.get(), &opened) != 0 || !SameFile(named, opened)) continue;
        if (::flock(leftover.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer is alive
        DisposeOfFolder(parent, entry, leftover.get(), ownNames, heldFolder);
    }
}

// The files a writer left in the staging folder reach the disk before the folder takes its place.
bool SyncFolder(int folder)
{
    for (const std::string& entry : EntriesOf(folder)) {
        cadposix::FileDescriptor file(::openat(folder, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::fsync(file.get()) != 0) return false;
    }
    return ::fsync(folder) == 0;
}

cadposix::FileDescriptor OpenFolder(const std::string& path)
{
    return cadposix::FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// "a\0b\0\0" as names.
template <typename Char>
std::vector<std::string> NameList(const Char* names)
{
    std::vector<std::string> list;
    if (!names) return list;
    for (const Char* name = names; *name;) {
        std::basic_string_view<Char> one(name);
        if constexpr (sizeof(Char) == 1) list.emplace_back(one);
        else list.push_back(cadtext::Utf8FromWide(one));
        name += one.size() + 1;
    }
    return list;
}

HANDLE Stage(HANDLE handle, std::vector<std::string> ownNames)
{
    if (handle == INVALID_HANDLE_VALUE || !handle) {
        errno = EINVAL;
        return INVALID_HANDLE_VALUE;
    }
    const HeldDirectory& held = *static_cast<const HeldDirectory*>(handle);
    if (held.staged || !cadwin::StillNamesHeldFolder(held)) return INVALID_HANDLE_VALUE;
    const std::string parentPath = ParentOf(held.path), name = NameOf(held.path);
    cadposix::FileDescriptor parent = OpenFolder(parentPath);
    if (parent.get() < 0) return INVALID_HANDLE_VALUE;
    RemoveLeftovers(parent.get(), name, held.folder.get(), ownNames);

    std::string path = (parentPath == "/" ? std::string() : parentPath) + "/" + StagingPrefix(name) +
                       std::string(kTemplateLength, 'X');
    // Made before the folder: a failed allocation after it would leave the folder behind.
    auto staged = std::make_unique<HeldDirectory>();
    if (!::mkdtemp(path.data())) return INVALID_HANDLE_VALUE;
    cadposix::FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Held from the start: no other writer's clean-up takes it for a dead one's.
    if (folder.get() < 0 || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::rmdir(path.c_str());
        errno = error;
        return INVALID_HANDLE_VALUE;
    }
    staged->folder = std::move(folder);
    staged->path = std::move(path);
    staged->staged = true;
    staged->ownNames = std::move(ownNames);
    return staged.release();
}

// Exchanges the two names; where the folder's name is gone, the staging folder simply takes it.
// Where the file system cannot exchange, the folder is first moved aside, so that for a moment
// there is no folder, never a mixed one. The earlier folder's name afterwards, empty when none.
bool Exchange(int parent, const std::string& parentPath, const std::string& stagedName, const std::string& name,
              std::string& earlierName)
{
    earlierName = stagedName;
    if (::renameat2(parent, stagedName.c_str(), parent, name.c_str(), RENAME_EXCHANGE) == 0) return true;
    if (errno == ENOENT) {
        earlierName.clear();
        return ::renameat2(parent, stagedName.c_str(), parent, name.c_str(), RENAME_NOREPLACE) == 0;
    }
    if (errno != EINVAL) return false;
    // An empty folder of a fresh name, which the rename then replaces.
    std::string asidePath = parentPath + "/" + StagingPrefix(name) + std::string(kTemplateLength, 'X');
    if (!::mkdtemp(asidePath.data())) return false;
    const std::string aside = NameOf(asidePath);
    if (::renameat(parent, name.c_str(), parent, aside.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(parent, aside.c_str(), AT_REMOVEDIR);
        errno = error;
        return false;
    }
    earlierName = aside;
    return ::renameat(parent, stagedName.c_str(), parent, name.c_str()) == 0;
}

BOOL Replace(HANDLE heldHandle, HANDLE stagedHandle)
{
    if (heldHandle == INVALID_HANDLE_VALUE || !heldHandle || stagedHandle == INVALID_HANDLE_VALUE || !stagedHandle) {
        errno = EINVAL;
        return FALSE;
    }
    HeldDirectory& held = *static_cast<HeldDirectory*>(heldHandle);
    HeldDirectory& staged = *static_cast<HeldDirectory*>(stagedHandle);
    if (held.staged || !staged.staged || staged.replaced || ParentOf(held.path) != ParentOf(staged.path)) {
        errno = EINVAL;
        return FALSE;
    }
    if (!cadwin::StillNamesHeldFolder(staged)) return FALSE;
    cadposix::FileDescriptor parent = OpenFolder(ParentOf(held.path));
    if (parent.get() < 0 || !SyncFolder(staged.folder.get())) return FALSE;
    const std::string name = NameOf(held.path), stagedName = NameOf(staged.path);
    // Only the held folder may be exchanged; another one in its place (a link, someone's folder) stays.
    struct stat heldInfo {}, named {};
    const bool present = ::fstatat(parent.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0;
    if (present && (::fstat(held.folder.get(), &heldInfo) != 0 || !SameFile(heldInfo, named))) {
        errno = S_ISLNK(named.st_mode) ? ELOOP : EACCES;
        return FALSE;
    }
    std::string earlierName;
    if (!Exchange(parent.get(), ParentOf(held.path), stagedName, name, earlierName)) return FALSE;
    ::fsync(parent.get());
    staged.replaced = true;
    staged.path = held.path;
    if (earlierName.empty()) return TRUE;
    // The new folder is in place: an earlier one that cannot be removed now is what a dead writer
    // leaves, for the next writer to remove.
    try {
        held.path = ParentOf(held.path) + "/" + earlierName;
        DisposeOfFolder(parent.get(), earlierName, held.folder.get(), staged.ownNames, staged.folder.get());
    } catch (...) {
    }
    errno = 0;
    return TRUE;
}

template <typename Char>
DWORD CopyPath(HANDLE handle, Char* buffer, DWORD size)
{
    if (handle == INVALID_HANDLE_VALUE || !handle) return 0;
    const std::string path = static_cast<const HeldDirectory*>(handle)->path + "/";
    std::basic_string<Char> text;
    if constexpr (sizeof(Char) == 1) text = path;
    else text = cadtext::WideFromUtf8(path);
    if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

}  // namespace

namespace cadwin {

void RemoveUnusedStaging(HeldDirectory& staged)
{
    cadposix::FileDescriptor parent = OpenFolder(ParentOf(staged.path));
    if (parent.get() < 0) return;
    DisposeOfFolder(parent.get(), NameOf(staged.path), staged.folder.get(), staged.ownNames, -1);
}

}  // namespace cadwin

HANDLE StageHeldDirectoryA(HANDLE heldFolder, const char* ownNames)
{
    try {
        return Stage(heldFolder, NameList(ownNames));
    } catch (...) {
        errno = ENOMEM;
        return INVALID_HANDLE_VALUE;
    }
}

HANDLE StageHeldDirectoryW(HANDLE heldFolder, const wchar_t* ownNames)
{
    try {
        return Stage(heldFolder, NameList(ownNames));
    } catch (...) {
        errno = ENOMEM;
        return INVALID_HANDLE_VALUE;
    }
}

DWORD GetHeldDirectoryPathA(HANDLE folder, char* buffer, DWORD size)
{
    try {
        return CopyPath(folder, buffer, size);
    } catch (...) {
        errno = ENOMEM;
        return 0;
    }
}

DWORD GetHeldDirectoryPathW(HANDLE folder, wchar_t* buffer, DWORD size)
{
    try {
        return CopyPath(folder, buffer, size);
    } catch (...) {
        errno = ENOMEM;
        return 0;
    }
}

BOOL ReplaceHeldDirectory(HANDLE heldFolder, HANDLE stagedFolder)
{
    try {
        return Replace(heldFolder, stagedFolder);
    } catch (...) {
        errno = ENOMEM;
        return FALSE;
    }
}
