// CString in the flavour being built: TCHAR texts, positions in TCHARs, the platform's Format.
#include "afxstr.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks CString against exact texts, counts and positions: formatting, cutting, searching,
// editing and length. Formatted gathers its variadic arguments into a va_list and hands them to
// FormatV on a fresh CString, so a format case can be a single expression. The tests share no
// state, so they can run in any order. CAD_UNICODE chooses the expectations where the wide and the
// narrow flavour differ.
CString Formatted(const TCHAR* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    CString text;
    text.FormatV(format, arguments);
    va_end(arguments);
    return text;
}

TEST(CStringTest, FormatFollowsThePlatformsConventions)
{
    const CString path(_T("D:/Plans/site.dwg"));
    EXPECT_EQ(Formatted(_T("\nOpen file %s failed."), path.GetString()), _T("\nOpen file D:/Plans/site.dwg failed."));
    EXPECT_EQ(Formatted(_T("%d"), -42), _T("-42"));
    EXPECT_EQ(Formatted(_T("[%5d|%-5d|%05d]"), 42, 42, 42), _T("[   42|42   |00042]"));
    // 4000000000 is above the largest signed 32-bit number, so it comes out right only if %u reads
    // it as unsigned.
    EXPECT_EQ(Formatted(_T("%x %X %o %u"), 255u, 255u, 8u, 4000000000u), _T("ff FF 10 4000000000"));
    EXPECT_EQ(Formatted(_T("%.2f %g"), 3.14159, 0.5), _T("3.14 0.5"));
    // 1 << 40 needs more than 32 bits: a conversion that dropped the upper half would print 0.
    // %I64d is the platform's own spelling of %lld.
    EXPECT_EQ(Formatted(_T("%I64d %lld"), static_cast<int64_t>(1) << 40, -(1LL << 40)), _T("1099511627776 -1099511627776"));
    EXPECT_EQ(Formatted(_T("[%6s|%-6s|%.3s]"), _T("ab"), _T("ab"), _T("abcdef")), _T("[    ab|ab    |abc]"));
    EXPECT_EQ(Formatted(_T("%c%c"), _T('o'), _T('k')), _T("ok"));
    // The star takes the width from the arguments, ahead of the value: width 4 and value 7 give
    // three spaces and the digit.
    EXPECT_EQ(Formatted(_T("%*d"), 4, 7), _T("   7"));
    EXPECT_EQ(Formatted(_T("100%%")), _T("100%"));
    // The cast gives the variadic call the pointer type that %s reads; a null text prints as a
    // marker.
    EXPECT_EQ(Formatted(_T("%s"), static_cast<const TCHAR*>(nullptr)), _T("(null)"));
    // A number as long as it is, however wide its field or many its digits.
    EXPECT_EQ(Formatted(_T("%.600f"), 1.0), CString(_T("1.")) + CString(_T('0'), 600));
    // The field is 699 spaces and the digit, 700 in all, and the bar after it shows that nothing
    // was cut off.
    EXPECT_EQ(Formatted(_T("%700d|"), 7), CString(_T(' '), 699) + _T("7|"));
    // The other width by its own conversion, in both releases.
#ifdef CAD_UNICODE
    EXPECT_EQ(Formatted(_T("%S|%hs"), "narrow", "narrow"), _T("narrow|narrow"));
#else
    EXPECT_EQ(Formatted(_T("%S|%ls"), L"wide", L"wide"), _T("wide|wide"));
#endif
    CString appended(_T("x="));
    appended.AppendFormat(_T("%d"), 3);
    EXPECT_EQ(appended, _T("x=3"));
}

TEST(CStringTest, PiecesAreClampedToTheText)
{
    // Twelve characters, with the dot at position 8. Counts and positions outside 0 to 12 are
    // clamped: Mid(-2, 3) starts at 0 and still takes three characters.
    const CString text(_T("compare1.dwg"));
    const struct {
        CString actual;
        const TCHAR* expected;
    } cases[] = {
        {text.Left(7), _T("compare")},     {text.Left(0), _T("")},          {text.Left(-3), _T("")},
        {text.Left(99), _T("compare1.dwg")}, {text.Mid(8), _T(".dwg")},      {text.Mid(8, 2), _T(".d")},
        {text.Mid(-2, 3), _T("com")},      {text.Mid(20), _T("")},          {text.Mid(10, 99), _T("wg")},
        {text.Right(3), _T("dwg")},        {text.Right(99), _T("compare1.dwg")}, {text.Right(-1), _T("")},
    };
    for (const auto& piece : cases) EXPECT_EQ(piece.actual, piece.expected);
    EXPECT_EQ(text.GetLength(), 12);
    EXPECT_EQ(text.Find(_T('e')), 6);
    EXPECT_EQ(text.Find(_T('e'), 7), -1);
    EXPECT_EQ(text.Find(_T(".dwg")), 8);
    EXPECT_EQ(text.Find(_T("x")), -1);
    // A start beyond the end finds nothing, even for a character the text does contain.
    EXPECT_EQ(text.Find(_T('c'), 99), -1);
    EXPECT_EQ(text.ReverseFind(_T('p')), 3);
    EXPECT_EQ(text.ReverseFind(_T('/')), -1);
    EXPECT_EQ(text.GetAt(99), TCHAR(0));
}

TEST(CStringTest, EditingOperations)
{
    CString folder(_T("C:/tmp/kedoCmp"));
    folder += _T('/');
    folder += CString(_T("compare_"));
    folder += _T("site.old.dwg");
    EXPECT_EQ(folder, _T("C:/tmp/kedoCmp/compare_site.old.dwg"));
    const int slash = folder.ReverseFind(_T('/'));
    CString name = folder.Mid(slash + 1);
    // Replace edits in place and returns how many replacements it made, here the two dots.
    EXPECT_EQ(name.Replace(_T('.'), _T('_')), 2);
    EXPECT_EQ(name, _T("compare_site_old_dwg"));
    EXPECT_EQ(name.Replace(_T("_"), _T("--")), 3);
    EXPECT_EQ(name, _T("compare--site--old--dwg"));

    CString padded(_T("  \tvalue \r\n"));
    EXPECT_EQ(padded.Trim(), _T("value"));
    CString upper(_T("Ignore Layers"));
    EXPECT_EQ(upper.MakeUpper(), _T("IGNORE LAYERS"));
    EXPECT_EQ(CString(_T("DIFF")).CompareNoCase(_T("diff")), 0);
    // Only the sign of Compare is checked, not its size.
    EXPECT_LT(CString(_T("ADD")).Compare(_T("DIFF")), 0);

    const LPCTSTR raw = name;
    EXPECT_EQ(_tcslen(raw), static_cast<size_t>(name.GetLength()));
    EXPECT_TRUE(CString(_T("a")) + _T("b") + CString(_T("c")) == _T("abc"));

    CString buffer;
    TCHAR* write = buffer.GetBuffer(16);
    write[0] = _T('o');
    write[1] = _T('k');
    // ReleaseBuffer is called without a length, so it finds the new length by this terminator; the
    // zero must be written first.
    write[2] = 0;
    buffer.ReleaseBuffer();
    EXPECT_EQ(buffer, _T("ok"));
    EXPECT_EQ(buffer.GetLength(), 2);
}

TEST(CStringTest, LengthCountsTheFlavoursCharacters)
{
    // "é" and "€": one wide character each in release 17, two and three UTF-8 bytes in release 15.
    const CString text(_T("\u00e9\u20ac"));
#ifdef CAD_UNICODE
    EXPECT_EQ(text.GetLength(), 2);
    EXPECT_EQ(CString("\xc3\xa9\xe2\x82\xac"), text) << "narrow UTF-8 converts";
#else
    EXPECT_EQ(text.GetLength(), 5);
    EXPECT_EQ(CString(L"\u00e9\u20ac"), text) << "wide converts";
#endif
}

}  // namespace
