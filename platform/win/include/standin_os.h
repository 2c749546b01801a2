// What the stand-in OS layer adds of its own: none of this exists on the real platform, so a port
// of the plug-in replaces exactly what this header declares (the platform's own calls are in
// windows.h). Deferred profile writes, private folders, the calling module's handle, and the
// conversions between the flavour's texts and the UTF-8 that every file on disk holds.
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
#ifdef CAD_UNICODE
#define BeginDeferredProfileWrites BeginDeferredProfileWritesW
#define EndDeferredProfileWrites EndDeferredProfileWritesW
#else
#define BeginDeferredProfileWrites BeginDeferredProfileWritesA
#define EndDeferredProfileWrites EndDeferredProfileWritesA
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
