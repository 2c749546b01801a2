// CString: the framework's text, of TCHAR like everything the plug-in shares between releases
// (char holding UTF-8 in release 15, wchar_t in release 17). Lengths and positions count TCHARs.
// Format follows the host platform's conventions in both releases: %s and %c take TCHAR texts and
// characters, %S and %C the other width, %I64d a 64-bit number.
#pragma once

#include "windows.h"

#include <cstdarg>
#include <string>

class CString {
public:
    typedef TCHAR XCHAR;

    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const TCHAR* text) : m_text(text ? text : _T("")) {}
    CString(const TCHAR* text, int length);
    CString(TCHAR ch, int repeat = 1);
    // The other width, converted through UTF-8.
#ifdef CAD_UNICODE
    CString(const char* utf8);
#else
    CString(const wchar_t* wide);
#endif
    explicit CString(const std::basic_string<TCHAR>& text) : m_text(text) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const TCHAR* text);
    CString& operator=(TCHAR ch);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    TCHAR GetAt(int index) const;
    void SetAt(int index, TCHAR ch);
    TCHAR operator[](int index) const { return GetAt(index); }
    operator const TCHAR*() const { return m_text.c_str(); }
    const TCHAR* GetString() const { return m_text.c_str(); }
    const std::basic_string<TCHAR>& str() const { return m_text; }

    // A buffer of at least minLength characters (and a terminator) to write into; ReleaseBuffer
    // then takes the length from the terminator (or from newLength).
    TCHAR* GetBuffer(int minLength = 0);
    TCHAR* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // Out-of-range positions and counts are clamped, as the framework does; they never fail.
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    int Find(TCHAR ch, int start = 0) const;
    int Find(const TCHAR* sub, int start = 0) const;
    int ReverseFind(TCHAR ch) const;
    int FindOneOf(const TCHAR* characters) const;

    int Replace(TCHAR oldCh, TCHAR newCh);
    int Replace(const TCHAR* oldText, const TCHAR* newText);
    int Remove(TCHAR ch);
    int Insert(int index, TCHAR ch);
    int Insert(int index, const TCHAR* text);
    int Delete(int index, int count = 1);
    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(TCHAR ch);
    CString& TrimLeft(TCHAR ch);
    CString& TrimRight(TCHAR ch);

    int Compare(const TCHAR* other) const;
    int CompareNoCase(const TCHAR* other) const;

    CString& operator+=(const CString& text);
    CString& operator+=(const TCHAR* text);
    CString& operator+=(TCHAR ch);

    void Format(const TCHAR* format, ...);
    void FormatV(const TCHAR* format, va_list arguments);
    void AppendFormat(const TCHAR* format, ...);

    // The string-table entry of the current resource module; false (and the text emptied) when
    // that module holds no such entry.
    BOOL LoadString(UINT id);

private:
    std::basic_string<TCHAR> m_text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const TCHAR* b);
CString operator+(const TCHAR* a, const CString& b);
CString operator+(const CString& a, TCHAR b);
CString operator+(TCHAR a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const TCHAR* b);
bool operator==(const TCHAR* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const TCHAR* b);
bool operator!=(const TCHAR* a, const CString& b);
bool operator<(const CString& a, const CString& b);
