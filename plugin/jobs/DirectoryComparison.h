// The folder mode of CMPDWG: every drawing of folder 1 compared with the same-named one of folder 2.
#pragma once

#include <standin_os.h>

// Drawings are the host's drawing files, *.dwg and *.dxf, whatever the case of their extensions;
// each pairs with the entry of folder 2 of the same name, compared without regard to case. Each
// pair is a compare job of its own (no result shown). Ends with the summary message: on Yes the
// result base folder is opened with the shell. True when any pair was compared.
bool CompareDirectories(const TCHAR* folder1, const TCHAR* folder2);
