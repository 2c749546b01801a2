// The calling thread's last error is its errno, which every failed system call leaves, read as the
// real platform's codes: a caller asks right after the call that failed, as it would there.
#include "windows.h"

#include <cerrno>

namespace {

struct ErrorPair {
    int posix;
    DWORD code;
};

// The first pair of a code gives the errno that SetLastError leaves.
constexpr ErrorPair kErrors[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},     {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},      {EISDIR, ERROR_ACCESS_DENIED},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY}, {EIO, ERROR_WRITE_FAULT},
    {EEXIST, ERROR_FILE_EXISTS},       {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ENOSPC, ERROR_DISK_FULL},         {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_FILE_TOO_LARGE},     {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
};

// Errors without a counterpart keep their number, marked as not the real platform's own.
constexpr DWORD kOwnCodeBit = 0x20000000u;

}  // namespace

DWORD GetLastError()
{
    const int error = errno;
    if (error == 0) return ERROR_SUCCESS;
    for (const ErrorPair& pair : kErrors) {
        if (pair.posix == error) return pair.code;
    }
    return kOwnCodeBit | static_cast<DWORD>(error);
}

void SetLastError(DWORD code)
{
    if (code == ERROR_SUCCESS) {
        errno = 0;
        return;
    }
    for (const ErrorPair& pair : kErrors) {
        if (pair.code == code) {
            errno = pair.posix;
            return;
        }
    }
    errno = (code & kOwnCodeBit) ? static_cast<int>(code & ~kOwnCodeBit) : EINVAL;
}
