// The compare job: two drawing paths in, one result folder out (the two recoloured drawings and
// the result file), shown to the user when asked.
#pragma once

#include "settings/ResultBaseFolder.h"

#include <standin_os.h>

// True when both result drawings were saved.
bool RunCompareJob(const TCHAR* drawing1Path, const TCHAR* drawing2Path, bool showResult);

// The result folder of a comparison: the base folder, "compare_" and Drawing 1's file name with
// every "." replaced by "_", then the separator.
TString ResultFolderFor(const TCHAR* drawing1Path, const TString& baseFolder);
// Drawing 1's file name with its dots replaced: the folder name's tail and the wait window's label.
TString ResultLabelFor(const TCHAR* drawing1Path);
