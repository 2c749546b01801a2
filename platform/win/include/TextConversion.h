// Conversions between the flavour's TCHAR texts and the UTF-8 that every file on disk holds.
// Both deliverables write the same bytes, so one settings file serves both.
#pragma once

#include "tchar.h"

#include <string>
#include <string_view>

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
