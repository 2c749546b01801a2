// Item id lists of the folder browser: here each names one file-system folder by its path.
// They are allocated by the shell's allocator, which knows every block it gave out, so freeing a
// list twice or freeing something it never gave is harmless.
#pragma once

#include "shlobj.h"

#include <string>

namespace cadmfc {

LPITEMIDLIST NewItemIdList(const std::string& utf8Path);
// The folder a list names; null for anything that is not a live list of ours.
const std::string* PathOfItemIdList(LPCITEMIDLIST list);

}  // namespace cadmfc
