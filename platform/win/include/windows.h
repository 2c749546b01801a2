// The OS services the plug-in uses, under their Windows names: INI profile functions, files and
// folders, the temporary folder, the calling module's file name, starting a program and comparing
// names as the file system does. Implemented on POSIX. The shell's "open" is in shellapi.h. What this
// platform adds of its own, with no counterpart on the real one, is in standin_os.h.
#pragma once

#include "tchar.h"

#include <cstdint>

typedef int BOOL;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef void* HANDLE;
typedef void* HMODULE;
typedef HMODULE HINSTANCE;
typedef const TCHAR* LPCTSTR;
typedef TCHAR* LPTSTR;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define MAX_PATH 260
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(-1))

// Error codes: of starting a program, and the calling thread's last error.
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_WRITE_FAULT 29L
#define ERROR_FILE_EXISTS 80L
#define ERROR_DISK_FULL 112L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_FILE_TOO_LARGE 223L
#define ERROR_CANT_RESOLVE_FILENAME 1921L
// Results of the old program-starting calls up to this value are errors.
#define HINSTANCE_ERROR 32

// The platform's folder separator. Code that builds paths by "cutting after the last separator" or
// "appending a separator" uses this constant, so the same code is right on every platform.
#ifdef CAD_UNICODE
#define PATH_SEPARATOR L'/'
#define PATH_SEPARATOR_TEXT L"/"
#else
#define PATH_SEPARATOR '/'
#define PATH_SEPARATOR_TEXT "/"
#endif

// ---- Errors ------------------------------------------------------------------------------------
// Why the calling thread's last call of these services failed, asked right after it, as on the real
// platform (a call that succeeds may leave it as it was, or change it). A call refused for a reason
// of its own leaves the code that fits: ERROR_CANT_RESOLVE_FILENAME for a link it does not follow,
// ERROR_ACCESS_DENIED for what is not the user's to write. Codes of this platform's own errors that
// have no counterpart carry bit 29, as an application's codes do there.
DWORD GetLastError();
void SetLastError(DWORD code);

// ---- INI profile functions -------------------------------------------------------------------
// Sections and keys compare without case; blanks around keys and values are dropped, and a value in
// matching quotes loses them. Writes keep every byte they do not change and replace the file
// atomically. A section, key or value holding a line break is refused (FALSE, file unchanged).
// With keyName null, GetPrivateProfileString returns the section's key names, each terminated, the
// list ending in an empty name, as the real platform does (with section null too, the section names);
// a list cut to the buffer still ends in two terminators and answers size - 2. With keyName null,
// WritePrivateProfileString deletes the section, and with value null it deletes the key.
// GetPrivateProfileInt: the key's value read as a decimal number with its sign; an empty or
// non-numeric value gives 0, a missing file, section or key the default. Files are UTF-8.

UINT GetPrivateProfileIntA(const char* section, const char* keyName, int defaultValue, const char* fileName);
DWORD GetPrivateProfileStringA(const char* section, const char* keyName, const char* defaultText,
                               char* returned, DWORD size, const char* fileName);
BOOL WritePrivateProfileStringA(const char* section, const char* keyName, const char* value,
                                const char* fileName);

UINT GetPrivateProfileIntW(const wchar_t* section, const wchar_t* keyName, int defaultValue,
                           const wchar_t* fileName);
DWORD GetPrivateProfileStringW(const wchar_t* section, const wchar_t* keyName, const wchar_t* defaultText,
                               wchar_t* returned, DWORD size, const wchar_t* fileName);
BOOL WritePrivateProfileStringW(const wchar_t* section, const wchar_t* keyName, const wchar_t* value,
                                const wchar_t* fileName);

// ---- Files and folders -----------------------------------------------------------------------

// The temporary folder ($TMPDIR or /tmp), ending in the separator. Returns its length, or, when the
// buffer is too small for it and its terminator, the size needed (the buffer is left alone).
DWORD GetTempPathA(DWORD bufferLength, char* buffer);
DWORD GetTempPathW(DWORD bufferLength, wchar_t* buffer);
BOOL CreateDirectoryA(const char* path, void* securityAttributes);
BOOL CreateDirectoryW(const wchar_t* path, void* securityAttributes);
BOOL RemoveDirectoryA(const char* path);
BOOL RemoveDirectoryW(const wchar_t* path);
BOOL DeleteFileA(const char* path);
BOOL DeleteFileW(const wchar_t* path);
BOOL PathFileExistsA(const char* path);
BOOL PathFileExistsW(const wchar_t* path);
// Non-zero (FILE_ATTRIBUTE_DIRECTORY, as the real one) for a folder.
BOOL PathIsDirectoryA(const char* path);
BOOL PathIsDirectoryW(const wchar_t* path);

#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_NORMAL 0x80

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    char cFileName[MAX_PATH * 4];
};
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    wchar_t cFileName[MAX_PATH];
};

// Wildcard listing of one folder: "*" and "?" in the last path element, matched without case;
// "." and ".." are not listed, folders carry FILE_ATTRIBUTE_DIRECTORY. No match: INVALID_HANDLE_VALUE.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found);
HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* found);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found);
BOOL FindClose(HANDLE search);

// ---- Modules ---------------------------------------------------------------------------------

// The full path of the module that holds the given address (a module handle here is any address
// inside the module; null names the executable). Returns the length copied, cut to size - 1.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size);

// ---- Programs --------------------------------------------------------------------------------

// Starts a program from a command line: the first word names the program (looked up in the search
// path when it holds no separator), the others are its arguments. Words are separated by blanks; a
// word in double quotes may hold blanks, and inside quotes a backslash makes the next character
// plain. No shell reads the line. The program gets no standard input. Returns a value above 31
// once it has started, else 0 (out of resources), ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_ACCESS_DENIED or ERROR_BAD_FORMAT. The command line is UTF-8, as on the real platform it
// is narrow.
UINT WinExec(const char* commandLine, UINT showCommand);

// ---- Names -------------------------------------------------------------------------------------

// Compares two texts as the file system compares names: without regard to case (letters beyond
// ASCII included). Less than, equal to or greater than zero.
int lstrcmpiA(const char* first, const char* second);
int lstrcmpiW(const wchar_t* first, const wchar_t* second);

#ifdef CAD_UNICODE
#define GetPrivateProfileInt GetPrivateProfileIntW
#define GetPrivateProfileString GetPrivateProfileStringW
#define WritePrivateProfileString WritePrivateProfileStringW
#define GetTempPath GetTempPathW
#define CreateDirectory CreateDirectoryW
#define RemoveDirectory RemoveDirectoryW
#define DeleteFile DeleteFileW
#define PathFileExists PathFileExistsW
#define PathIsDirectory PathIsDirectoryW
#define WIN32_FIND_DATA WIN32_FIND_DATAW
#define FindFirstFile FindFirstFileW
#define FindNextFile FindNextFileW
#define GetModuleFileName GetModuleFileNameW
#define lstrcmpi lstrcmpiW
#else
#define GetPrivateProfileInt GetPrivateProfileIntA
#define GetPrivateProfileString GetPrivateProfileStringA
#define WritePrivateProfileString WritePrivateProfileStringA
#define GetTempPath GetTempPathA
#define CreateDirectory CreateDirectoryA
#define RemoveDirectory RemoveDirectoryA
#define DeleteFile DeleteFileA
#define PathFileExists PathFileExistsA
#define PathIsDirectory PathIsDirectoryA
#define WIN32_FIND_DATA WIN32_FIND_DATAA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define GetModuleFileName GetModuleFileNameA
#define lstrcmpi lstrcmpiA
#endif

// ---- Keyboard and mouse --------------------------------------------------------------------------
// The state of a mouse button or of Esc in the host window at this moment: the high bit (0x8000) is
// set while it is held down. 0 without a window system (the console host).
typedef int16_t SHORT;
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_ESCAPE 0x1B
SHORT GetAsyncKeyState(int virtualKey);
