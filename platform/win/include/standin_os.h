// What the stand-in OS layer adds of its own: none of this exists on the real platform, so a port
// of the plug-in replaces exactly what this header declares (the platform's own calls are in
// windows.h). Deferred profile writes, private folders and their replacement whole, deleting inside
// a folder without following links, the calling module's handle, the desktop's web browser, and
// the conversions between the flavour's texts and the UTF-8 that every file on disk holds.
#pragma once

#include "windows.h"

#include <string>
#include <string_view>

// ---- Deferred profile writes ---------------------------------------------------------------------
// Holds the writes to one profile file in memory, reads of it included, until the end call writes
// the file once, atomically. For writers of thousands of keys; other files are not affected.
BOOL BeginDeferredProfileWritesA(const char* fileName);
BOOL EndDeferredProfileWritesA(const char* fileName);
BOOL BeginDeferredProfileWritesW(const wchar_t* fileName);
BOOL EndDeferredProfileWritesW(const wchar_t* fileName);
// Drops the held writes: the file stays as it was before the begin call.
BOOL CancelDeferredProfileWritesA(const char* fileName);
BOOL CancelDeferredProfileWritesW(const wchar_t* fileName);
#ifdef CAD_UNICODE
#define BeginDeferredProfileWrites BeginDeferredProfileWritesW
#define EndDeferredProfileWrites EndDeferredProfileWritesW
#define CancelDeferredProfileWrites CancelDeferredProfileWritesW
#else
#define BeginDeferredProfileWrites BeginDeferredProfileWritesA
#define EndDeferredProfileWrites EndDeferredProfileWritesA
#define CancelDeferredProfileWrites CancelDeferredProfileWritesA
#endif

// ---- Private folders -----------------------------------------------------------------------------
// Makes sure a folder exists and is the user's own: created with access for the owner only; FALSE
// when the path is a symbolic link, no folder, or belongs to another user (the temporary folder is
// shared here, so a folder someone else prepared there must not receive our results).
BOOL EnsurePrivateDirectoryA(const char* path);
BOOL EnsurePrivateDirectoryW(const wchar_t* path);
#ifdef CAD_UNICODE
#define EnsurePrivateDirectory EnsurePrivateDirectoryW
#else
#define EnsurePrivateDirectory EnsurePrivateDirectoryA
#endif

// ---- Folders held by one writer --------------------------------------------------------------------
// Holds a folder for the files of one writer, as EnsurePrivateDirectory makes sure of it (made
// private when missing, refused when it is a link, no folder or another user's), and locks it
// against every other process that holds it, waiting for one that holds it now to let it go. The
// lock lies on the folder itself: nothing is added to it. INVALID_HANDLE_VALUE when refused.
HANDLE HoldPrivateDirectoryA(const char* path);
HANDLE HoldPrivateDirectoryW(const wchar_t* path);
// Whether a file may be written under that name in the held folder now: the folder's path still
// names the held folder, and the name is free or a plain file of the user's own that the user may
// write (no link to follow, no folder, device or FIFO, nothing made read-only).
BOOL HeldDirectoryAcceptsFileA(HANDLE folder, const char* name);
BOOL HeldDirectoryAcceptsFileW(HANDLE folder, const wchar_t* name);
void ReleaseHeldDirectory(HANDLE folder);
#ifdef CAD_UNICODE
#define HoldPrivateDirectory HoldPrivateDirectoryW
#define HeldDirectoryAcceptsFile HeldDirectoryAcceptsFileW
#else
#define HoldPrivateDirectory HoldPrivateDirectoryA
#define HeldDirectoryAcceptsFile HeldDirectoryAcceptsFileA
#endif

// ---- Held folders replaced whole ------------------------------------------------------------------
// A held folder's next contents are written into a staging folder beside it, private and held as
// well, which then takes the folder's place in one step: whenever the writer dies, the folder's
// path names its earlier contents whole or its new ones whole. ownNames lists the files the writer
// makes there (each name ended by a NUL, the list by a second one): those and the temporary files
// that writing them leaves are the writer's own; anything else a folder holds is the user's, carried
// over to the new folder and never removed. Staging first removes what writers of this folder that
// died left beside it (staging folders no live writer holds), the user's files among them carried
// back. No link is followed. INVALID_HANDLE_VALUE when refused, with the last error set.
HANDLE StageHeldDirectoryA(HANDLE heldFolder, const char* ownNames);
HANDLE StageHeldDirectoryW(HANDLE heldFolder, const wchar_t* ownNames);
// A held or staged folder's path, ending in the separator (a staged folder's is its own until it
// replaces its folder). The length without the terminator; when the buffer (of size characters) is
// too small, the size it needs, the terminator included, and the buffer is left alone.
DWORD GetHeldDirectoryPathA(HANDLE folder, char* buffer, DWORD size);
DWORD GetHeldDirectoryPathW(HANDLE folder, wchar_t* buffer, DWORD size);
// Puts a staged folder in its held folder's place: the staged files and the folder synced to disk,
// the two names exchanged in one step, then the earlier contents removed (the user's files carried
// over to the new folder). Both stay held, the staged one now under the folder's name, until
// released. A staged folder released without having replaced its folder is removed with the
// writer's files. FALSE, with the folder as it was, when the exchange cannot be made.
BOOL ReplaceHeldDirectory(HANDLE heldFolder, HANDLE stagedFolder);
#ifdef CAD_UNICODE
#define StageHeldDirectory StageHeldDirectoryW
#define GetHeldDirectoryPath GetHeldDirectoryPathW
#else
#define StageHeldDirectory StageHeldDirectoryA
#define GetHeldDirectoryPath GetHeldDirectoryPathA
#endif

// ---- Links of other users ------------------------------------------------------------------------
// Whether the path's last element is a symbolic link that another user owns: its owner chooses
// where it leads, so a program working for this user (root above all, whom no permission stops)
// must not follow it. FALSE for anything else, a missing path included.
BOOL IsOtherUsersLinkA(const char* path);
BOOL IsOtherUsersLinkW(const wchar_t* path);
#ifdef CAD_UNICODE
#define IsOtherUsersLink IsOtherUsersLinkW
#else
#define IsOtherUsersLink IsOtherUsersLinkA
#endif

// ---- Deleting inside one folder ------------------------------------------------------------------
// Deletes the plain file `name` right inside `folder` (with or without its final separator) and
// follows no symbolic link to do it: FALSE, with nothing deleted, when the folder is a link or no
// folder, or the entry is a link, a folder or anything but a plain file. The name is one path
// element: one holding a separator, or "." or "..", is refused. For deleting the files a program
// made itself in a folder that someone else can write to or replace.
BOOL DeleteFileInFolderA(const char* folder, const char* name);
BOOL DeleteFileInFolderW(const wchar_t* folder, const wchar_t* name);
#ifdef CAD_UNICODE
#define DeleteFileInFolder DeleteFileInFolderW
#else
#define DeleteFileInFolder DeleteFileInFolderA
#endif

// ---- The desktop's web browser ------------------------------------------------------------------
// The command line of the program that opens web pages, for when the shell's "open" of a URL fails
// (the real platform keeps it in the registry, under the open command of ".htm" pages): the
// desktop's default handler of http links (xdg-mime), as its desktop entry's Exec line gives it.
// The URL's place in it is marked %u, %U, %f or %F; the entry's other field codes are dropped.
// The line is in the form WinExec reads. FALSE when the desktop names no browser, its entry cannot
// be read, or the line does not fit the buffer (of size characters, the terminator included).
BOOL GetDefaultWebBrowserCommandA(char* buffer, DWORD size);
BOOL GetDefaultWebBrowserCommandW(wchar_t* buffer, DWORD size);
#ifdef CAD_UNICODE
#define GetDefaultWebBrowserCommand GetDefaultWebBrowserCommandW
#else
#define GetDefaultWebBrowserCommand GetDefaultWebBrowserCommandA
#endif

// ---- The calling module -------------------------------------------------------------------------
namespace cadwin_detail {
// Internal linkage: every module that includes this header gets its own anchor, so the address
// names the module that calls, never the host executable or the platform library.
static inline void ModuleAnchor() {}
}  // namespace cadwin_detail

// The handle of the module whose code calls this (the plug-in module, when the plug-in calls it).
static inline HMODULE CurrentModuleHandle()
{
    return reinterpret_cast<HMODULE>(&cadwin_detail::ModuleAnchor);
}

// ---- Texts ----------------------------------------------------------------------------------------
// Both deliverables write the same bytes, so one settings file serves both.
typedef std::basic_string<TCHAR> TString;

namespace cadtext {

// ---- UTF-8, the one reading and writing of it ----
// The next character of a UTF-8 text from position i, which moves past it. A byte that starts no
// valid sequence (a stray continuation, an overlong form, a surrogate, past U+10FFFF, cut short) is
// U+FFFD and costs one byte, so a broken sequence never swallows the text after it.
inline char32_t NextUtf8Char(std::string_view text, size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return c;
}

// Appends one character as UTF-8; what is no character (a surrogate, past U+10FFFF) is U+FFFD.
inline void AppendUtf8(char32_t c, std::string& out)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The longest prefix of at most count bytes that cuts no UTF-8 sequence in half.
inline size_t WholeUtf8Prefix(std::string_view text, size_t count)
{
    while (count > 0 && count < text.size() && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) --count;
    return count;
}

std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

inline std::string ToUtf8(const TCHAR* text)
{
    if (!text) return {};
#ifdef CAD_UNICODE
    return Utf8FromWide(text);
#else
    return text;
#endif
}

inline std::string ToUtf8(const TString& text) { return ToUtf8(text.c_str()); }

inline TString FromUtf8(std::string_view text)
{
#ifdef CAD_UNICODE
    return WideFromUtf8(text);
#else
    return TString(text);
#endif
}

// Copies a text into a caller's buffer of bufferSize characters, cut so that the terminator fits
// (the host's fixed 1024-character buffers). Returns the number of characters copied.
size_t CopyToBuffer(const TString& text, TCHAR* buffer, size_t bufferSize);

}  // namespace cadtext
