// Deleting a plain file inside one folder, following no symbolic link: the folder is opened
// without following it and the entry is looked at and unlinked relative to that open folder, so
// neither can be swapped for a link between the look and the deletion.
#include <standin_os.h>

#include <FileDescriptor.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

BOOL DeleteFileInFolderA(const char* folder, const char* name)
{
    if (!folder || !*folder || !name || !*name) return FALSE;
    const std::string entry = name;
    if (entry == "." || entry == ".." || entry.find('/') != std::string::npos) return FALSE;
    std::string path = folder;
    // O_NOFOLLOW guards the last element only, and a final separator would make the open follow it.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const cadposix::FileDescriptor directory(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.get() < 0) return FALSE;
    struct stat info {};
    if (::fstatat(directory.get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
        return FALSE;
    }
    // Should the entry be replaced after the look, unlinkat still removes only the entry itself.
    return ::unlinkat(directory.get(), entry.c_str(), 0) == 0;
}

BOOL DeleteFileInFolderW(const wchar_t* folder, const wchar_t* name)
{
    if (!folder || !name) return FALSE;
    return DeleteFileInFolderA(cadtext::Utf8FromWide(folder).c_str(), cadtext::Utf8FromWide(name).c_str());
}
