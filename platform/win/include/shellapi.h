// The shell's "open" under its Windows name: a file, a folder or a URL handed to the program the
// desktop associates with it (here the desktop's opener, xdg-open, started with the target as its
// one argument; no shell reads the target).
#pragma once

#include "windows.h"

struct HWND__;
typedef struct HWND__* HWND;

// What ShellExecute answers when it fails; anything above HINSTANCE_ERROR is success.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

// Opens the target with the verb "open" (a null verb means it too; "explore" opens a folder the
// same way). The answer is a value above HINSTANCE_ERROR once the opener has accepted the target
// (it ended well, or is still busy with it after a moment), else:
// - SE_ERR_NOASSOC: there is no opener on this desktop, it knows no program for the target, or the
//   verb is one it does not have (only "open" is); parameters, which the opener cannot pass on,
//   are refused the same way;
// - SE_ERR_FNF: the target does not exist; SE_ERR_PNF: the working folder does not;
// - SE_ERR_ASSOCINCOMPLETE: the program it named failed, or the opener ended in any other way;
// - SE_ERR_ACCESSDENIED, SE_ERR_OOM, 0: the opener could not be started (no right to run it, no
//   memory, no other resources).
// The window and the show command are not used. Texts of the narrow call are UTF-8.
HINSTANCE ShellExecuteA(HWND window, const char* operation, const char* file, const char* parameters,
                        const char* directory, int showCommand);
HINSTANCE ShellExecuteW(HWND window, const wchar_t* operation, const wchar_t* file, const wchar_t* parameters,
                        const wchar_t* directory, int showCommand);

#ifdef CAD_UNICODE
#define ShellExecute ShellExecuteW
#else
#define ShellExecute ShellExecuteA
#endif
