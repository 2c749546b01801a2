#include <standin_os.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

BOOL EnsurePrivate(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return FALSE;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return FALSE;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return FALSE;
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) return FALSE;
    if (info.st_uid != geteuid()) return FALSE;
    if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return FALSE;
    return TRUE;
}

}  // namespace

BOOL EnsurePrivateDirectoryA(const char* path)
{
    return path ? EnsurePrivate(path) : FALSE;
}

BOOL EnsurePrivateDirectoryW(const wchar_t* path)
{
    return path ? EnsurePrivate(cadtext::Utf8FromWide(path)) : FALSE;
}
