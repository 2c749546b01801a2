// The effective value of TempPath: the folder under which result folders are made.
#pragma once

#include <standin_os.h>

// The folder under which result folders are made, ending in the separator: TempPath when it names
// something that exists, else the temporary folder's "kedoCmp" folder, or "kedoCmp-<user id>" beside
// it when someone else has taken that one; empty when neither is a folder of the user's own.
TString GetResultBaseFolder();

// The two defaults, each ending in the separator.
TString SharedDefaultBaseFolder();
TString OwnDefaultBaseFolder();
