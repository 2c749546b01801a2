#include <standin_os.h>

#include <gtest/gtest.h>

namespace {

TEST(TextConversion, RoundTripsEveryPlane)
{
    const std::string utf8 = "plan \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x93\x90";
    std::wstring wide = cadtext::WideFromUtf8(utf8);
    EXPECT_EQ(wide, L"plan \u00e9t\u00e9 \u4e2d\u6587 \U0001F4D0");
    EXPECT_EQ(cadtext::Utf8FromWide(wide), utf8);
    EXPECT_EQ(cadtext::ToUtf8(cadtext::FromUtf8(utf8)), utf8);
}

TEST(TextConversion, BrokenUtf8CostsOneCharacterEach)
{
    // A lone continuation byte, a truncated sequence and an overlong form: every byte that starts
    // no valid sequence is one replacement, as the drawings' texts are read too.
    EXPECT_EQ(cadtext::WideFromUtf8("a\x80" "b"), L"a\uFFFDb");
    EXPECT_EQ(cadtext::WideFromUtf8("a\xE4\xB8"), L"a\uFFFD\uFFFD");
    EXPECT_EQ(cadtext::WideFromUtf8("\xC0\xAF" "b"), L"\uFFFD\uFFFDb");
    EXPECT_EQ(cadtext::WideFromUtf8("\xED\xA0\x80"), L"\uFFFD\uFFFD\uFFFD") << "a surrogate is no character";
}

TEST(TextConversion, CopyToBufferCutsToFit)
{
    TCHAR buffer[4];
    EXPECT_EQ(cadtext::CopyToBuffer(TString(_T("abcdef")), buffer, 4), 3u);
    EXPECT_EQ(TString(buffer), TString(_T("abc")));
    EXPECT_EQ(cadtext::CopyToBuffer(TString(_T("ab")), buffer, 4), 2u);
    EXPECT_EQ(TString(buffer), TString(_T("ab")));
}

}  // namespace
