// Generic text characters: wide in release 17, narrow UTF-8 in release 15.
#pragma once

#include "cadrelease.h"

#include <cstring>
#include <cwchar>

#ifdef CAD_UNICODE
// Maps the generic text names to wide or narrow ones, as CAD_UNICODE decides.
typedef wchar_t TCHAR;
// The extra macro level lets _T expand a macro argument before L is pasted on.
#define __TEXTW_(x) L##x
#define _T(x) __TEXTW_(x)
#define _tcslen wcslen
#define _tcsnlen wcsnlen
#define _tcscmp wcscmp
#define _tcsncpy wcsncpy
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#else
typedef char TCHAR;
#define _T(x) x
#define _tcslen strlen
#define _tcsnlen strnlen
#define _tcscmp strcmp
#define _tcsncpy strncpy
#define _tcschr strchr
#define _tcsrchr strrchr
#endif

#ifndef _TEXT
#define _TEXT(x) _T(x)
#endif
