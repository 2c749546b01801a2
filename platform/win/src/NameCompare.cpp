// Names compared as the file system compares them, with the folding of case its listing uses.
#include "windows.h"

#include "WildcardMatch.h"
#include "standin_os.h"

int lstrcmpiA(const char* first, const char* second)
{
    return cadwin::CompareWithoutCase(first ? first : "", second ? second : "");
}

int lstrcmpiW(const wchar_t* first, const wchar_t* second)
{
    return cadwin::CompareWithoutCase(cadtext::Utf8FromWide(first ? first : L""), cadtext::Utf8FromWide(second ? second : L""));
}
