// The host's text character: wide in release 17, narrow (UTF-8) in release 15.
#pragma once

#include <tchar.h>

typedef TCHAR ACHAR;
#define ACRX_T(x) _T(x)
