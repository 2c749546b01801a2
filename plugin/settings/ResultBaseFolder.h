// The effective value of TempPath: the folder under which result folders are made.
#pragma once

#include <standin_os.h>

// Why there is no result base folder.
enum class ResultBaseRefusal {
    kNone,
    kNoOwnDefault,      // neither default is a folder of the user's own
    kRelativeTempPath,  // TempPath is no full path: it would be taken in whatever folder is current
    kOtherUsersLink,    // TempPath is a link another user owns, and leads where that user chooses
};

// The folder under which result folders are made, ending in the separator: TempPath when it names
// something that exists, else the temporary folder's "kedoCmp" folder, or "kedoCmp-<user id>" beside
// it when someone else has taken that one; only the default taken is made. Empty, with why, when
// TempPath is refused or neither default is a folder of the user's own.
TString GetResultBaseFolder(ResultBaseRefusal* refusal = nullptr);

// The two defaults, each ending in the separator.
TString SharedDefaultBaseFolder();
TString OwnDefaultBaseFolder();
