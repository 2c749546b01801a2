// Wildcard listing of one folder. The first call reads and filters the whole folder, so the
// names a search gives do not depend on what happens in the folder while it runs.
#include "windows.h"

#include "standin_os.h"
#include "WildcardMatch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Lists the entries of one folder that match a wildcard and hands them out one per call. The first
// call gathers and sorts all matches in Search, fills in the first and puts the search into a
// shared table, whose handle the caller gets. Each further call looks up that handle and copies
// out the next entry. The search stays in memory, even after its last entry, until FindClose
// removes it. Narrow and wide calls share this path: names are UTF-8 inside and are converted only
// on the way in and out.
struct FoundEntry {
    std::string name;  // UTF-8
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
};

struct FileSearch {
    std::vector<FoundEntry> entries;
    // Index of the entry to give next; already 1 when the search enters the table, as FindFirst
    // hands out entry 0 itself.
    size_t next = 0;
};

// Open searches by handle; a handle that is not here is refused instead of followed.
class SearchTable {
public:
    HANDLE Add(std::unique_ptr<FileSearch> search)
    {
        std::lock_guard lock(mutex_);
        // The handle is the search's own address, read before the move below empties the pointer.
        // No two searches in the table can share it.
        HANDLE handle = search.get();
        searches_.emplace(handle, std::move(search));
        return handle;
    }

    // The next entry of the search; none at its end or for an unknown handle.
    std::optional<FoundEntry> Next(HANDLE handle)
    {
        std::lock_guard lock(mutex_);
        auto it = searches_.find(handle);
        if (it == searches_.end()) return std::nullopt;
        FileSearch& search = *it->second;
        if (search.next >= search.entries.size()) return std::nullopt;
        // Returned as a copy, so the caller can use it after the lock is released, even if another
        // thread closes the search.
        return search.entries[search.next++];
    }

    bool Remove(HANDLE handle)
    {
        std::lock_guard lock(mutex_);
        // Erasing also frees the search; closing the same handle again finds nothing and gives
        // false.
        return searches_.erase(handle) > 0;
    }

private:
    std::mutex mutex_;
    std::unordered_map<HANDLE, std::unique_ptr<FileSearch>> searches_;
};

SearchTable& Searches()
{
    static SearchTable table;
    return table;
}

class DirectoryStream {
public:
    explicit DirectoryStream(const std::string& path) : dir_(::opendir(path.c_str())) {}
    ~DirectoryStream()
    {
        if (dir_) ::closedir(dir_);
    }
    // A copy would close the same stream twice.
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

DWORD AttributesOf(const std::string& folder, const dirent& entry)
{
    if (entry.d_type == DT_DIR) return FILE_ATTRIBUTE_DIRECTORY;
    // The type from the listing saves a stat call for plain entries. Links and unknown types go on
    // to stat, which follows links: a link to a folder counts as a folder, a dangling one as a
    // normal file.
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return FILE_ATTRIBUTE_NORMAL;
    struct stat info {};
    std::string path = folder + "/" + entry.d_name;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY
                                                                        : FILE_ATTRIBUTE_NORMAL;
}

std::unique_ptr<FileSearch> Search(const char* pattern)
{
    if (!pattern || !*pattern) return nullptr;
    std::string_view text(pattern);
    size_t slash = text.rfind('/');
    std::string folder = slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(text.substr(0, slash));
    std::string_view namePattern = slash == std::string_view::npos ? text : text.substr(slash + 1);
    if (namePattern.empty()) return nullptr;

    DirectoryStream dir(folder);
    if (!dir.get()) return nullptr;
    auto search = std::make_unique<FileSearch>();
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (!cadwin::MatchesWildcard(namePattern, name)) continue;
        search->entries.push_back({std::string(name), AttributesOf(folder, *entry)});
    }
    // A search that is returned has at least one entry, which FindFirst relies on when it reads
    // the first unchecked.
    if (search->entries.empty()) return nullptr;
    // A stable order, whatever the file system's.
    std::sort(search->entries.begin(), search->entries.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    return search;
}

template <typename Char, size_t Size>
void CopyName(const std::basic_string<Char>& name, Char (&buffer)[Size])
{
    // Longer names are cut to leave room for the terminator: the wide buffer of 260 takes 259
    // characters.
    size_t count = std::min(name.size(), Size - 1);
    std::copy_n(name.data(), count, buffer);
    buffer[count] = 0;
}

void Fill(const FoundEntry& entry, WIN32_FIND_DATAA* found)
{
    found->dwFileAttributes = entry.attributes;
    CopyName(entry.name, found->cFileName);
}

void Fill(const FoundEntry& entry, WIN32_FIND_DATAW* found)
{
    found->dwFileAttributes = entry.attributes;
    CopyName(cadtext::WideFromUtf8(entry.name), found->cFileName);
}

template <typename FindData>
HANDLE FindFirst(const char* pattern, FindData* found)
{
    if (!found) return INVALID_HANDLE_VALUE;
    // An exception, such as failed allocation, becomes the ordinary failure answer instead of
    // reaching the caller.
    try {
        auto search = Search(pattern);
        if (!search) return INVALID_HANDLE_VALUE;
        // Filled before Add, which takes the search away.
        Fill(search->entries[search->next++], found);
        return Searches().Add(std::move(search));
    } catch (...) {
        return INVALID_HANDLE_VALUE;
    }
}

template <typename FindData>
BOOL FindNext(HANDLE handle, FindData* found)
{
    if (!found) return FALSE;
    auto entry = Searches().Next(handle);
    if (!entry) return FALSE;
    Fill(*entry, found);
    return TRUE;
}

}  // namespace

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found)
{
    return FindFirst(pattern, found);
}

HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* found)
{
    if (!pattern) return INVALID_HANDLE_VALUE;
    return FindFirst(cadtext::Utf8FromWide(pattern).c_str(), found);
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found)
{
    return FindNext(search, found);
}

BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found)
{
    return FindNext(search, found);
}

BOOL FindClose(HANDLE search)
{
    return Searches().Remove(search);
}
