// The effective value of TempPath: the folder under which result folders are made.
#pragma once

#include <standin_os.h>

// The folder under which result folders are made, ending in the separator: TempPath when it names
// something that exists, else the temporary folder's "kedoCmp" folder.
TString GetResultBaseFolder();
