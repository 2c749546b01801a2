/*
 * Implements a string class as a thin layer over one standard string, m_text, with int positions
 * and lengths. Positions and counts out of range are mostly cut to the text instead of failing,
 * and null text mostly counts as empty. CAD_UNICODE selects wide characters; without it the text
 * is UTF-8, and positions count bytes, not characters. Code that writes through GetBuffer must
 * call ReleaseBuffer afterwards, so that the length matches the text again. Formatting and
 * resource lookup are handed to helpers, whose result replaces or extends m_text.
 */
#include "afxstr.h"

#include "standin_os.h"
#include "afxresource.h"

#include <FormatText.h>

#include <algorithm>
#include <cwctype>

namespace {

typedef std::basic_string<TCHAR> Text;

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// One unit maps to one unit, so changing case does not change the length. The wide branch follows
// the C locale in force.
TCHAR Fold(TCHAR c, bool upper)
{
#ifdef CAD_UNICODE
    return static_cast<TCHAR>(upper ? std::towupper(static_cast<wint_t>(c)) : std::towlower(static_cast<wint_t>(c)));
#else
    // UTF-8: only ASCII letters change case; the bytes of other characters are left alone.
    if (upper && c >= 'a' && c <= 'z') return static_cast<TCHAR>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') return static_cast<TCHAR>(c - 'A' + 'a');
    return c;
#endif
}

// These six ASCII characters are all that trimming removes by default; a no-break space stays.
bool IsBlank(TCHAR c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

// Exactly length units are copied, zeros included, so the caller must have that many to read. Null
// text or a length of zero or less gives an empty string.
CString::CString(const TCHAR* text, int length)
{
    if (text && length > 0) m_text.assign(text, static_cast<size_t>(length));
}

CString::CString(TCHAR ch, int repeat)
{
    if (repeat > 0) m_text.assign(static_cast<size_t>(repeat), ch);
}

#ifdef CAD_UNICODE
CString::CString(const char* utf8) : m_text(utf8 ? cadtext::WideFromUtf8(utf8) : std::wstring()) {}
#else
CString::CString(const wchar_t* wide) : m_text(wide ? cadtext::Utf8FromWide(wide) : std::string()) {}
#endif

CString& CString::operator=(const TCHAR* text)
{
    // The text may point into this string itself.
    m_text = Text(text ? text : _T(""));
    return *this;
}

CString& CString::operator=(TCHAR ch)
{
    m_text.assign(1, ch);
    return *this;
}

// An index outside the text reads as a zero character, and SetAt ignores one, so neither can
// lengthen the string.
TCHAR CString::GetAt(int index) const
{
    return index >= 0 && index < GetLength() ? m_text[static_cast<size_t>(index)] : TCHAR(0);
}

void CString::SetAt(int index, TCHAR ch)
{
    if (index >= 0 && index < GetLength()) m_text[static_cast<size_t>(index)] = ch;
}

// The text only grows here, filled up with zeros. With "abc", GetBuffer(10) makes the string ten
// units long; after the caller writes "hello" and its terminator, ReleaseBuffer(-1) cuts it to
// five. The pointer is good only until the string changes its storage.
TCHAR* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength));
    return m_text.data();
}

// Unlike GetBuffer this also shortens: the text gets exactly this length, cut or filled up with
// zeros.
TCHAR* CString::GetBufferSetLength(int length)
{
    m_text.resize(static_cast<size_t>(std::max(length, 0)));
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0) {
        // A negative length means up to the first zero; if there is none, the whole text stays.
        newLength = static_cast<int>(std::find(m_text.begin(), m_text.end(), TCHAR(0)) - m_text.begin());
    }
    // The clamp lets this call shorten the text but not lengthen it.
    m_text.resize(static_cast<size_t>(Clamp(newLength, 0, GetLength())));
}

CString CString::Left(int count) const
{
    return CString(m_text.substr(0, static_cast<size_t>(Clamp(count, 0, GetLength()))));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    first = Clamp(first, 0, GetLength());
    // The start has to be clamped first, as the limit for count depends on it. Mid(2, 10) of
    // "abcde" takes 3 units, "cde"; Mid(7, 1) starts at 5 and is empty.
    count = Clamp(count, 0, GetLength() - first);
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const
{
    count = Clamp(count, 0, GetLength());
    return CString(m_text.substr(static_cast<size_t>(GetLength() - count)));
}

int CString::Find(TCHAR ch, int start) const
{
    if (start < 0 || start >= GetLength()) return -1;
    const size_t found = m_text.find(ch, static_cast<size_t>(start));
    return found == Text::npos ? -1 : static_cast<int>(found);
}

int CString::Find(const TCHAR* sub, int start) const
{
    // A start equal to the length is allowed here, unlike in the search for one character, because
    // an empty text is found there: searching "abcde" for "" from 5 gives 5.
    if (!sub || start < 0 || start > GetLength()) return -1;
    const size_t found = m_text.find(sub, static_cast<size_t>(start));
    return found == Text::npos ? -1 : static_cast<int>(found);
}

int CString::ReverseFind(TCHAR ch) const
{
    const size_t found = m_text.rfind(ch);
    return found == Text::npos ? -1 : static_cast<int>(found);
}

int CString::FindOneOf(const TCHAR* characters) const
{
    if (!characters) return -1;
    const size_t found = m_text.find_first_of(characters);
    return found == Text::npos ? -1 : static_cast<int>(found);
}

int CString::Replace(TCHAR oldCh, TCHAR newCh)
{
    int count = 0;
    for (TCHAR& c : m_text) {
        if (c == oldCh) {
            c = newCh;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const TCHAR* oldText, const TCHAR* newText)
{
    // An empty search text would match at the same place for ever, since the loop moves on by its
    // length.
    if (!oldText || !*oldText) return 0;
    const Text from(oldText);
    const Text to(newText ? newText : _T(""));
    int count = 0;
    Text result;
    size_t at = 0;
    // The search goes on behind each match in the unchanged source, so inserted text is not
    // searched again. Replacing "aa" by "b" in "aaa" matches at 0, continues at 2 and gives "ba"
    // with a count of 1.
    for (size_t found; (found = m_text.find(from, at)) != Text::npos; at = found + from.size()) {
        result.append(m_text, at, found - at);
        result += to;
        ++count;
    }
    result.append(m_text, at, Text::npos);
    m_text.swap(result);
    return count;
}

int CString::Remove(TCHAR ch)
{
    const size_t before = m_text.size();
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return static_cast<int>(before - m_text.size());
}

// The index is cut to the text, so a negative one inserts in front and a large one appends. The
// result is the new length, not the position.
int CString::Insert(int index, TCHAR ch)
{
    m_text.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const TCHAR* text)
{
    // Null leaves the text as it is. The copy allows the argument to point into this string.
    if (text) m_text.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), Text(text));
    return GetLength();
}

// A negative index becomes 0 without shortening count, so Delete(-1, 2) removes the first two
// units. The result is the length that is left.
int CString::Delete(int index, int count)
{
    index = Clamp(index, 0, GetLength());
    count = Clamp(count, 0, GetLength() - index);
    m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::MakeUpper()
{
    for (TCHAR& c : m_text) c = Fold(c, true);
    return *this;
}

CString& CString::MakeLower()
{
    for (TCHAR& c : m_text) c = Fold(c, false);
    return *this;
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft()
{
    m_text.erase(m_text.begin(), std::find_if(m_text.begin(), m_text.end(), [](TCHAR c) { return !IsBlank(c); }));
    return *this;
}

CString& CString::TrimRight()
{
    // The reverse search stops at the last unit that isn't blank, and base() is the place just
    // after it. In a text of blanks alone that is the beginning, so everything goes.
    m_text.erase(std::find_if(m_text.rbegin(), m_text.rend(), [](TCHAR c) { return !IsBlank(c); }).base(), m_text.end());
    return *this;
}

CString& CString::Trim(TCHAR ch)
{
    return TrimRight(ch).TrimLeft(ch);
}

CString& CString::TrimLeft(TCHAR ch)
{
    // When the text holds nothing but ch the search gives npos, which min turns into the full
    // length, emptying the text.
    m_text.erase(0, std::min(m_text.find_first_not_of(ch), m_text.size()));
    return *this;
}

CString& CString::TrimRight(TCHAR ch)
{
    const size_t last = m_text.find_last_not_of(ch);
    m_text.erase(last == Text::npos ? 0 : last + 1);
    return *this;
}

// The result is brought down to -1, 0 or 1, so callers may test for those exact values; null
// compares as empty text.
int CString::Compare(const TCHAR* other) const
{
    const int result = m_text.compare(other ? other : _T(""));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// Both sides are folded to lower case, which also decides the order of signs between the two
// alphabets: '_' sorts before "A" here but after it in Compare. If one text begins the other, the
// shorter is less, so "ab" against "ABC" gives -1.
int CString::CompareNoCase(const TCHAR* other) const
{
    const Text right(other ? other : _T(""));
    const size_t common = std::min(m_text.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        const TCHAR a = Fold(m_text[i], false);
        const TCHAR b = Fold(right[i], false);
        if (a != b) return a < b ? -1 : 1;
    }
    return m_text.size() == right.size() ? 0 : m_text.size() < right.size() ? -1 : 1;
}

CString& CString::operator+=(const CString& text)
{
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(const TCHAR* text)
{
    if (text) m_text += Text(text);
    return *this;
}

CString& CString::operator+=(TCHAR ch)
{
    m_text += ch;
    return *this;
}

void CString::Format(const TCHAR* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatV(format, arguments);
    va_end(arguments);
}

void CString::FormatV(const TCHAR* format, va_list arguments)
{
    // The new text is complete before the old one is replaced, so arguments may point into this
    // string. The caller still has to call va_end, and must not read further arguments from the
    // list.
    m_text = cadposix::FormatText(format, arguments);
}

void CString::AppendFormat(const TCHAR* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    m_text += cadposix::FormatText(format, arguments);
    va_end(arguments);
}

// An id that isn't found empties the string as well as returning FALSE, so earlier text does not
// survive a failed load.
BOOL CString::LoadString(UINT id)
{
    std::basic_string<TCHAR> text;
    const bool found = cadmfc::FindString(AfxGetResourceHandle(), id, text);
    m_text = found ? text : Text();
    return found ? TRUE : FALSE;
}

CString operator+(const CString& a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, const TCHAR* b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const TCHAR* a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, TCHAR b)
{
    CString result(a);
    result += b;
    return result;
}

CString operator+(TCHAR a, const CString& b)
{
    CString result(a);
    result += b;
    return result;
}

// Two strings are compared over their full length, zeros inside included. The pointer forms go
// through Compare, so there the other text ends at its terminator and null equals an empty string.
bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
bool operator==(const CString& a, const TCHAR* b) { return a.Compare(b) == 0; }
bool operator==(const TCHAR* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const TCHAR* b) { return !(a == b); }
bool operator!=(const TCHAR* a, const CString& b) { return !(a == b); }
// The order is by unit value and minds case, so "B" comes before "a".
bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }
