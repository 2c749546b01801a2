// Files and folders under their Windows names: the temporary folder, folder creation and removal,
// file deletion and existence tests. Narrow paths are UTF-8.
#include "windows.h"

#include "standin_os.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

std::string TempFolder()
{
    const char* fromEnvironment = std::getenv("TMPDIR");
    std::string folder = fromEnvironment && *fromEnvironment ? fromEnvironment : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// As on the real platform: a buffer too small gets nothing and the answer is the size it needs.
template <typename Char>
DWORD CopyPath(const std::basic_string<Char>& path, Char* buffer, DWORD bufferLength)
{
    if (!buffer || path.size() + 1 > bufferLength) return static_cast<DWORD>(path.size() + 1);
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

std::string Narrow(const wchar_t* path)
{
    return path ? cadtext::Utf8FromWide(path) : std::string();
}

bool IsGiven(const char* path)
{
    return path && *path;
}

}  // namespace

DWORD GetTempPathA(DWORD bufferLength, char* buffer)
{
    return CopyPath(TempFolder(), buffer, bufferLength);
}

DWORD GetTempPathW(DWORD bufferLength, wchar_t* buffer)
{
    return CopyPath(cadtext::WideFromUtf8(TempFolder()), buffer, bufferLength);
}

// Fails when the folder exists already, as on the real platform.
BOOL CreateDirectoryA(const char* path, void*)
{
    return IsGiven(path) && ::mkdir(path, 0777) == 0;
}

BOOL CreateDirectoryW(const wchar_t* path, void* securityAttributes)
{
    return path && CreateDirectoryA(Narrow(path).c_str(), securityAttributes);
}

// Only an empty folder goes.
BOOL RemoveDirectoryA(const char* path)
{
    return IsGiven(path) && ::rmdir(path) == 0;
}

BOOL RemoveDirectoryW(const wchar_t* path)
{
    return path && RemoveDirectoryA(Narrow(path).c_str());
}

BOOL DeleteFileA(const char* path)
{
    struct stat info {};
    if (!IsGiven(path) || ::lstat(path, &info) != 0 || S_ISDIR(info.st_mode)) return FALSE;
    return ::unlink(path) == 0;
}

BOOL DeleteFileW(const wchar_t* path)
{
    return path && DeleteFileA(Narrow(path).c_str());
}

BOOL PathFileExistsA(const char* path)
{
    struct stat info {};
    return IsGiven(path) && ::stat(path, &info) == 0;
}

BOOL PathFileExistsW(const wchar_t* path)
{
    return path && PathFileExistsA(Narrow(path).c_str());
}

// Answers the directory attribute rather than TRUE, as the real one does: test it for non-zero.
BOOL PathIsDirectoryA(const char* path)
{
    struct stat info {};
    if (!IsGiven(path) || ::stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return FALSE;
    return FILE_ATTRIBUTE_DIRECTORY;
}

BOOL PathIsDirectoryW(const wchar_t* path)
{
    return path ? PathIsDirectoryA(Narrow(path).c_str()) : FALSE;
}
