// The platform's printf, under CString::Format and acutPrintf: the host platform's meaning of %s
// (a TCHAR text: wide in release 17), %S (the other width) and the rest. Not part of any layer's
// public face.
#pragma once

#include <tchar.h>

#include <cstdarg>
#include <string>

namespace cadposix {

std::basic_string<TCHAR> FormatText(const TCHAR* format, va_list arguments);

}  // namespace cadposix
