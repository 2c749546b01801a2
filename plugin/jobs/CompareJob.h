// The compare job: two drawing paths in, one result folder out (the two recoloured drawings and
// the result file), shown to the user when asked.
#pragma once

#include <standin_os.h>

// True when both result drawings were saved.
bool RunCompareJob(const TCHAR* drawing1Path, const TCHAR* drawing2Path, bool showResult);

// The folder under which result folders are made, ending in the separator: TempPath when it names
// something that exists, else the temporary folder's "kedoCmp" folder.
TString GetResultBaseFolder();

// The result folder of a comparison: the base folder, "compare_" and Drawing 1's file name with
// every "." replaced by "_", then the separator.
TString ResultFolderFor(const TCHAR* drawing1Path, const TString& baseFolder);
// Drawing 1's file name with its dots replaced: the folder name's tail and the wait window's label.
TString ResultLabelFor(const TCHAR* drawing1Path);
