// A read of the profile functions that ran out of memory answers as if the key were missing, and
// leaves ERROR_NOT_ENOUGH_MEMORY as the last error. Acting on such an answer would compare with
// the wrong options or put results in the wrong folder, so the read ends the command instead, as
// every other allocation failure does.
#pragma once

#include <windows.h>

#include <new>

template <typename Read>
auto CheckedProfileRead(Read read)
{
    SetLastError(ERROR_SUCCESS);
    auto answer = read();
    if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
    return answer;
}
