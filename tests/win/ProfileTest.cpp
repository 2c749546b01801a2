// The INI profile functions against the real platform's behaviour, as tables of file bytes, calls
// and the bytes or answers they must give.
#include <windows.h>

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace std::literals;

using namespace fixtures;

namespace {

constexpr DWORD kBufferSize = 1024;
// A text that no table row holds as a value, so a default that came back cannot be taken for
// something found in the file, nor for an empty value.
const TCHAR kDefault[] = _T("<default>");

TString T(std::string_view utf8)
{
    return cadtext::FromUtf8(utf8);
}

// Keeps null apart from an empty text. The write table needs both: a null key or value asks for a
// removal, an empty value would be written as such.
std::optional<TString> OptionalT(const char* utf8)
{
    if (!utf8) return std::nullopt;
    return T(utf8);
}

// The pointer leads into the optional's own text, so the optional must outlive the call that uses
// it; ProfileWrite keeps its three in named variables for that.
const TCHAR* Pointer(const std::optional<TString>& text)
{
    return text ? text->c_str() : nullptr;
}

// Reads one value with kDefault as the fallback, so a caller can compare the result with either
// the expected value or kDefault. The returned text is a copy and outlives the local buffer.
TString ReadText(const TString& file, const TString& section, const TString& key)
{
    TCHAR buffer[kBufferSize];
    GetPrivateProfileString(section.c_str(), key.c_str(), kDefault, buffer, kBufferSize, file.c_str());
    return buffer;
}

// Gives each test a fresh folder and one agreed file name in it. The file itself is not created,
// so a test that writes nothing first works on a missing file.
class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.IsReady()); }
    std::string Utf8Path() const { return folder_.File("settings.ini"); }
    TString Path() const { return folder_.FileText("settings.ini"); }

    ScratchFolder folder_;
};

// ---- Reading ----------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    // A view with its own length, for files with NUL bytes inside. Such a row needs the sv suffix:
    // a plain literal would be measured up to its first NUL and lose the rest.
    std::string_view file;
    const char* section;
    const char* key;
    const char* expected;  // null: the default comes back
};

// The quote rows fix the order of the trimming: blanks outside go first, then one matching pair of
// quotes, and blanks within the quotes stay. So K = "q" with blanks around it gives q, while "  a
// b " in quotes keeps its outer blanks. Where names repeat, the search settles on the first
// section and the first key, so a key found only in a second [S] gives the default.
const ReadCase kReadCases[] = {
    {"LowerCaseKey", "[CMP]\nlayer=1\n", "CMP", "LAYER", "1"},
    {"LowerCaseSection", "[cmp]\nLAYER=1\n", "CMP", "LAYER", "1"},
    {"MixedCaseRequest", "[CMP]\nAutoDelete=0\n", "cMp", "AUTODELETE", "0"},
    {"BlanksAroundKeyAndValue", "[CMP]\n  LAYER \t =   1 \t \n", "CMP", "LAYER", "1"},
    {"BlanksInsideValueKept", "[CMP]\nK=  a  b  \n", "CMP", "K", "a  b"},
    {"DoubleQuotesGo", "[CMP]\nK=\"  a b \"\n", "CMP", "K", "  a b "},
    {"SingleQuotesGo", "[CMP]\nK=' x '\n", "CMP", "K", " x "},
    {"BlanksOutsideQuotesGo", "[CMP]\nK =  \"q\"  \n", "CMP", "K", "q"},
    {"UnmatchedQuotesStay", "[CMP]\nK=\"abc'\n", "CMP", "K", "\"abc'"},
    {"OpeningQuoteOnlyStays", "[CMP]\nK=\"abc\n", "CMP", "K", "\"abc"},
    {"LoneQuoteStays", "[CMP]\nK=\"\n", "CMP", "K", "\""},
    {"EmptyQuotes", "[CMP]\nK=\"\"\n", "CMP", "K", ""},
    {"EmptyValueIsNotTheDefault", "[CMP]\nK=\n", "CMP", "K", ""},
    {"EqualsInValue", "[CMP]\nK=a=b\n", "CMP", "K", "a=b"},
    {"MissingKey", "[CMP]\nLAYER=1\n", "CMP", "COLOR", nullptr},
    {"MissingSection", "[OTHER]\nLAYER=1\n", "CMP", "LAYER", nullptr},
    {"KeyOfAnotherSection", "[A]\nK=1\n[B]\nX=2\n", "B", "K", nullptr},
    {"KeyBeforeAnySection", "K=1\n[A]\nX=2\n", "A", "K", nullptr},
    {"CommentIsNoKey", "[CMP]\n;K=1\n", "CMP", ";K", nullptr},
    {"LineWithoutEqualsIsNoKey", "[CMP]\nK\n", "CMP", "K", nullptr},
    {"CrLfLines", "[CMP]\r\nA=1\r\nB=2\r\n", "CMP", "B", "2"},
    {"NoLineEndAtLastLine", "[CMP]\nK=last", "CMP", "K", "last"},
    {"ByteOrderMark", "\xEF\xBB\xBF[CMP]\nK=v\n", "CMP", "K", "v"},
    {"BlanksInSectionHeader", "  [ CMP ]  \nK=v\n", "CMP", "K", "v"},
    {"FirstOfTwoSections", "[S]\nK=first\n[T]\n[S]\nK=second\n", "S", "K", "first"},
    {"SecondSectionNeverRead", "[S]\nK=first\n[S]\nL=second\n", "S", "L", nullptr},
    {"FirstOfTwoKeys", "[S]\nK=first\nk=second\n", "S", "K", "first"},
    {"NulEndsTheValue", "[CMP]\nK=a\0b\nL=2\n"sv, "CMP", "K", "a"},
    {"KeyAfterNulLine", "[CMP]\nK=a\0b\nL=2\n"sv, "CMP", "L", "2"},
    {"KeyAmidGarbage", "\x01\xFF\xFE\0\0[\n]]]\n=\n[CMP\n[CMP]\n\x80\x81=\xC3\nK=ok\n\xFF"sv, "CMP", "K", "ok"},
    {"NonAsciiValue", "[CMP]\nLASTOLD=/home/j\xC3\xB6rg/\xE5\x9B\xB3\xE9\x9D\xA2.dwg\n", "CMP", "LASTOLD",
     "/home/j\xC3\xB6rg/\xE5\x9B\xB3\xE9\x9D\xA2.dwg"},
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay beside the
// struct. Without it a failure would show the row as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProfileRead : public ProfileFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileRead, GivesTheValueOrTheDefault)
{
    const ReadCase& c = GetParam();
    WriteBytes(Utf8Path(), std::string(c.file));
    // A null expectation stands for kDefault; an empty one is a value that was found and is empty,
    // which must not be mixed up with a missing key.
    TString expected = c.expected ? T(c.expected) : TString(kDefault);
    EXPECT_EQ(ReadText(Path(), T(c.section), T(c.key)), expected);
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits, or GoogleTest refuses the suite.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFile, MissingFileGivesDefaults)
{
    EXPECT_EQ(ReadText(Path(), _T("CMP"), _T("LAYER")), kDefault);
    EXPECT_EQ(GetPrivateProfileInt(_T("CMP"), _T("COLORADD"), 3, Path().c_str()), 3u);
    // The buffer starts without contents, so the zero found in it below was written by the call: a
    // null default gives an empty text and the length 0.
    TCHAR buffer[8];
    EXPECT_EQ(GetPrivateProfileString(_T("CMP"), _T("K"), nullptr, buffer, 8, Path().c_str()), 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(PathFileExists(Path().c_str())) << "a read never creates the file";
}

TEST_F(ProfileFile, DefaultLosesTrailingBlanks)
{
    TCHAR buffer[kBufferSize];
    GetPrivateProfileString(_T("CMP"), _T("K"), _T("  d  "), buffer, kBufferSize, Path().c_str());
    // The blanks before the d stay, those after it go, and this with no file at all.
    EXPECT_EQ(TString(buffer), _T("  d"));
}

// ---- Integers ---------------------------------------------------------------------------------

struct IntCase {
    const char* name;
    const char* value;  // null: the key is absent
    // Signed, although the function returns a UINT: the test casts the answer back, so -12 arrives
    // as 4294967284 and compares as -12, and 4294967295 compares as -1.
    int expected;
};

// A key that is there but holds no number gives 0, not the default; the default -3 comes back just
// for the absent key. Reading stops at the first character that is no digit, hence 12 for "12abc"
// and 0 for "0x10".
const IntCase kIntCases[] = {
    {"Plain", "5", 5},
    {"Negative", "-12", -12},
    {"Plus", "+7", 7},
    {"DigitsThenText", "12abc", 12},
    {"Quoted", "\"9\"", 9},
    {"BlanksAround", "  42  ", 42},
    {"NonNumeric", "abc", 0},
    {"Empty", "", 0},
    {"SignOnly", "-", 0},
    {"NoHex", "0x10", 0},
    {"LargestInt", "2147483647", 2147483647},
    {"WrapsLikeTheRealOne", "4294967295", -1},
    {"Absent", nullptr, -3},
};

void PrintTo(const IntCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProfileInt : public ProfileFile, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileInt, TakesTheNumberAtTheStart)
{
    const IntCase& c = GetParam();
    // The section and another key are there in each row, so the row without a value tests a
    // missing key and not a missing section.
    std::string file = "[CMP]\nOTHER=1\n";
    if (c.value) file += "K=" + std::string(c.value) + "\n";
    WriteBytes(Utf8Path(), file);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt(_T("CMP"), _T("k"), -3, Path().c_str())), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileInt, ::testing::ValuesIn(kIntCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Writing ----------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    // No value and an empty view are different starts: with none the write has to create the file,
    // with ""sv it finds one of zero bytes.
    std::optional<std::string_view> before;  // none: no file yet
    const char* section;
    const char* key;    // null: delete the section
    const char* value;  // null: delete the key
    // Removing what is not there counts as success, even without a file, so TRUE does not mean
    // that the bytes changed.
    BOOL result;
    std::optional<std::string_view> after;  // none: still no file
};

// A replaced value gives up just its own characters: "  LAYER =  0   " becomes "  LAYER =  1   ",
// blanks and spelling kept, while quotes go with the old value. A new key follows the last line of
// its section that is not blank, and a new section goes to the end of the file, after closing an
// open last line. Added lines take the file's own line end, as the CRLF rows show. Line breaks are
// refused because "1\n[B]" as a value would put a new section header into the file.
const WriteCase kWriteCases[] = {
    {"ReplaceInPlaceKeepsEveryOtherByte", "# kept\n[CMP]\n  LAYER =  0   \nCOLOR=1\n\n[OTHER]\nX=y\n"sv, "CMP",
     "LAYER", "1", TRUE, "# kept\n[CMP]\n  LAYER =  1   \nCOLOR=1\n\n[OTHER]\nX=y\n"sv},
    {"ReplaceKeepsTheKeysSpelling", "[cmp]\nlayer=0\n"sv, "CMP", "LAYER", "1", TRUE, "[cmp]\nlayer=1\n"sv},
    {"ReplaceQuotedValue", "[CMP]\nK=\"old one\"\n"sv, "CMP", "K", "new", TRUE, "[CMP]\nK=new\n"sv},
    {"ReplaceEmptyValue", "[CMP]\nK=\nL=2\n"sv, "CMP", "K", "v", TRUE, "[CMP]\nK=v\nL=2\n"sv},
    {"ReplaceLongerAndShorter", "[CMP]\nA=1\nB=22222\n"sv, "CMP", "B", "3", TRUE, "[CMP]\nA=1\nB=3\n"sv},
    {"AppendToSectionThatIsNotLast", "[A]\nK=1\n\n[B]\nX=2\n"sv, "A", "N", "5", TRUE,
     "[A]\nK=1\nN=5\n\n[B]\nX=2\n"sv},
    {"AppendAfterLastNonBlankLine", "[A]\nK=1\n; note\n\n\n"sv, "A", "N", "5", TRUE,
     "[A]\nK=1\n; note\nN=5\n\n\n"sv},
    {"AppendToEmptySection", "[A]\n[B]\nX=1\n"sv, "A", "K", "v", TRUE, "[A]\nK=v\n[B]\nX=1\n"sv},
    {"AppendAfterOpenLastLine", "[A]\nK=1"sv, "A", "N", "5", TRUE, "[A]\nK=1\nN=5\n"sv},
    {"NewSectionAfterOpenLastLine", "[A]\nK=1"sv, "B", "X", "2", TRUE, "[A]\nK=1\n[B]\nX=2\n"sv},
    {"NewSectionAtTheEnd", "[A]\nK=1\n\n"sv, "B", "X", "2", TRUE, "[A]\nK=1\n\n[B]\nX=2\n"sv},
    {"FirstWriteCreatesTheFile", std::nullopt, "CMP", "ISDIR", "0", TRUE, "[CMP]\nISDIR=0\n"sv},
    {"EmptyFile", ""sv, "CMP", "K", "v", TRUE, "[CMP]\nK=v\n"sv},
    {"CrLfReplace", "[A]\r\nK=1\r\nL=2\r\n"sv, "A", "K", "3", TRUE, "[A]\r\nK=3\r\nL=2\r\n"sv},
    {"CrLfAppend", "[A]\r\nK=1\r\n\r\n[B]\r\n"sv, "A", "N", "2", TRUE, "[A]\r\nK=1\r\nN=2\r\n\r\n[B]\r\n"sv},
    {"CrLfNewSection", "[A]\r\nK=1"sv, "B", "X", "1", TRUE, "[A]\r\nK=1\r\n[B]\r\nX=1\r\n"sv},
    {"DuplicateSectionWritesTheFirst", "[S]\nK=1\n[T]\n[S]\nK=2\n"sv, "S", "K", "9", TRUE,
     "[S]\nK=9\n[T]\n[S]\nK=2\n"sv},
    {"DuplicateSectionAppendsToTheFirst", "[S]\nK=1\n[T]\n[S]\nK=2\n"sv, "S", "N", "3", TRUE,
     "[S]\nK=1\nN=3\n[T]\n[S]\nK=2\n"sv},
    {"ByteOrderMarkKept", "\xEF\xBB\xBF[A]\nK=1\n"sv, "A", "K", "2", TRUE, "\xEF\xBB\xBF[A]\nK=2\n"sv},
    {"ByteOrderMarkOnly", "\xEF\xBB\xBF"sv, "A", "K", "v", TRUE, "\xEF\xBB\xBF[A]\nK=v\n"sv},
    {"GarbageAndNulKept", "\x01\xFF\0[x\n\0\0=\xC3\n[CMP]\nK=old\n\xFE\xFF"sv, "CMP", "K", "new", TRUE,
     "\x01\xFF\0[x\n\0\0=\xC3\n[CMP]\nK=new\n\xFE\xFF"sv},
    {"GarbageGetsNewSectionAtEnd", "\x01\xFF\0\x80"sv, "CMP", "K", "v", TRUE, "\x01\xFF\0\x80\n[CMP]\nK=v\n"sv},
    {"NonAsciiValue", "[CMP]\n"sv, "CMP", "LASTOLD", "/home/j\xC3\xB6rg/\xE5\x9B\xB3.dwg", TRUE,
     "[CMP]\nLASTOLD=/home/j\xC3\xB6rg/\xE5\x9B\xB3.dwg\n"sv},
    {"NamesLoseTheirBlanks", "[A]\n"sv, " A ", " K ", "v", TRUE, "[A]\nK=v\n"sv},
    {"DeleteKey", "[A]\nK=1\nL=2\n"sv, "A", "k", nullptr, TRUE, "[A]\nL=2\n"sv},
    {"DeleteSection", "[A]\nK=1\n[B]\nX=2\n"sv, "a", nullptr, nullptr, TRUE, "[B]\nX=2\n"sv},
    {"DeleteAbsentKey", "[A]\nK=1\n"sv, "A", "N", nullptr, TRUE, "[A]\nK=1\n"sv},
    {"DeleteInMissingFile", std::nullopt, "A", "K", nullptr, TRUE, std::nullopt},
    {"LineFeedInValueRefused", "[A]\nK=1\n"sv, "A", "K", "1\n[B]", FALSE, "[A]\nK=1\n"sv},
    {"CarriageReturnInKeyRefused", "[A]\nK=1\n"sv, "A", "K\rX", "2", FALSE, "[A]\nK=1\n"sv},
    {"LineFeedInSectionRefused", "[A]\nK=1\n"sv, "A]\n[B", "K", "2", FALSE, "[A]\nK=1\n"sv},
    {"RefusedWriteCreatesNothing", std::nullopt, "A", "K", "a\nb", FALSE, std::nullopt},
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProfileWrite : public ProfileFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyWhatItWrites)
{
    const WriteCase& c = GetParam();
    if (c.before) WriteBytes(Utf8Path(), std::string(*c.before));
    // Named variables, since the pointers passed below lead into them and the read at the end uses
    // them again.
    auto section = OptionalT(c.section), key = OptionalT(c.key), value = OptionalT(c.value);

    EXPECT_EQ(WritePrivateProfileString(Pointer(section), Pointer(key), Pointer(value), Path().c_str()), c.result);

    auto after = TryReadBytes(Utf8Path());
    // An ASSERT, because the next step reads *after, which must hold a value by then. It also
    // catches a refused write that created a file.
    ASSERT_EQ(after.has_value(), c.after.has_value());
    if (c.after) {
        EXPECT_EQ(*after, std::string(*c.after));
    }
    // Removals and refused writes have nothing to read back. Reading trims outer blanks and
    // matching quotes, so a new row whose value has them would fail here although its bytes are
    // right.
    if (c.result && key && value) {
        EXPECT_EQ(ReadText(Path(), *section, *key), *value) << "reads back";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFile, WritesBuildTheFileInOrder)
{
    ASSERT_TRUE(WritePrivateProfileString(_T("CMP"), _T("ISDIR"), _T("0"), Path().c_str()));
    ASSERT_TRUE(WritePrivateProfileString(_T("CMP"), _T("LAYER"), _T("1"), Path().c_str()));
    ASSERT_TRUE(WritePrivateProfileString(_T("OTHER"), _T("X"), _T("y"), Path().c_str()));
    // Other letter case, same entry: the value changes in the first line of the section and the
    // names keep the spelling of the first write.
    ASSERT_TRUE(WritePrivateProfileString(_T("cmp"), _T("isdir"), _T("1"), Path().c_str()));
    // Comes after the write to OTHER, yet must land at the end of [CMP], ahead of [OTHER].
    ASSERT_TRUE(WritePrivateProfileString(_T("CMP"), _T("COLOR"), _T("0"), Path().c_str()));
    EXPECT_EQ(TryReadBytes(Utf8Path()), "[CMP]\nISDIR=1\nLAYER=1\nCOLOR=0\n[OTHER]\nX=y\n");
}

// ---- Listings and buffers ---------------------------------------------------------------------

TString Listed(const TCHAR* buffer, DWORD length)
{
    // Takes the length from the caller, because a list has NULs between its names and a
    // constructor without a length would stop at the first.
    return TString(buffer, length);
}

TEST_F(ProfileFile, NullKeyListsTheKeyNames)
{
    // Holds what a listing must leave out or tidy: blanks around a name, a comment with an equals
    // sign, and a second section of the same name, whose LATER must not appear.
    WriteBytes(Utf8Path(), "[A]\n K1 = 1\nk2=2\n; note=3\n\n[B]\nX=1\n[a]\nLATER=1\n");
    TCHAR buffer[64];
    DWORD length = GetPrivateProfileString(_T("a"), nullptr, kDefault, buffer, 64, Path().c_str());
    // Two names of two characters, each with its NUL, make 6. The NUL that closes the list is not
    // counted, so the comparison below takes length + 1, which is 7.
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(Listed(buffer, length + 1), TString(_T("K1\0k2\0\0"), 7));

    length = GetPrivateProfileString(_T("NONE"), nullptr, kDefault, buffer, 64, Path().c_str());
    EXPECT_EQ(length, 0u);
    // The default given is not used for a listing that finds no section; the answer is an empty
    // list, still closed by two terminators.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0);

    length = GetPrivateProfileString(nullptr, nullptr, kDefault, buffer, 64, Path().c_str());
    // [A] and [a] are one section, listed under its first spelling: A, NUL, B, NUL make the length
    // 4, and the closing NUL is the fifth.
    EXPECT_EQ(Listed(buffer, length + 1), TString(_T("A\0B\0\0"), 5)) << "each section once";
}

TEST_F(ProfileFile, CutListStillEndsInTwoTerminators)
{
    WriteBytes(Utf8Path(), "[A]\nFIRST=1\nSECOND=2\n");
    TCHAR buffer[10];
    DWORD length = GetPrivateProfileString(_T("A"), nullptr, nullptr, buffer, 10, Path().c_str());
    // Of 10 places two are kept for the terminators: FIRST and its NUL take 6, and SE fills the
    // other 2. The result is the buffer size less 2, which is how a caller can tell that a list
    // was cut.
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(TString(buffer, 10), TString(_T("FIRST\0SE\0\0"), 10));
}

TEST_F(ProfileFile, LongValueIsCutToTheBuffer)
{
    std::string value(3000, 'x');
    WriteBytes(Utf8Path(), "[A]\nK=" + value + "\n");
    TCHAR buffer[kBufferSize];
    // The buffer size less 1: a single value needs one terminator where a list needs two.
    EXPECT_EQ(GetPrivateProfileString(_T("A"), _T("K"), nullptr, buffer, kBufferSize, Path().c_str()), 1023u);
    EXPECT_EQ(TString(buffer), T(value.substr(0, 1023)));
}

TEST_F(ProfileFile, NarrowCutNeverSplitsACharacter)
{
    // "ö" is two bytes: a buffer of 4 holds "a" and one "ö", not half of the second.
    WriteBytes(Utf8Path(), "[A]\nK=a\xC3\xB6\xC3\xB6\n");
    char buffer[4];
    EXPECT_EQ(GetPrivateProfileStringA("A", "K", nullptr, buffer, 4, Utf8Path().c_str()), 3u);
    EXPECT_EQ(std::string(buffer), "a\xC3\xB6");
    wchar_t wide[3];
    // The wide form counts wide characters: "a" and "ö" are 2 here but 3 bytes in the narrow form,
    // and the third place is for the terminator.
    EXPECT_EQ(GetPrivateProfileStringW(L"A", L"K", nullptr, wide, 3, cadtext::WideFromUtf8(Utf8Path()).c_str()), 2u);
    EXPECT_EQ(std::wstring(wide), L"a\u00f6");
}

TEST_F(ProfileFile, NarrowAndWideFormsShareTheBytes)
{
    const std::wstring widePath = cadtext::WideFromUtf8(folder_.File("pl\xC3\xA4ne.ini"));
    // The path has a character outside ASCII as well, so the narrow calls below reach the same
    // file only if both forms turn names into the same UTF-8.
    ASSERT_TRUE(WritePrivateProfileStringW(L"CMP", L"LASTOLD", L"/d/\u56f3\u9762 \u00e9.dwg", widePath.c_str()));
    EXPECT_EQ(TryReadBytes(folder_.File("pl\xC3\xA4ne.ini")), "[CMP]\nLASTOLD=/d/\xE5\x9B\xB3\xE9\x9D\xA2 \xC3\xA9.dwg\n");
    char narrow[kBufferSize];
    GetPrivateProfileStringA("CMP", "LASTOLD", "", narrow, kBufferSize, folder_.File("pl\xC3\xA4ne.ini").c_str());
    EXPECT_EQ(std::string(narrow), "/d/\xE5\x9B\xB3\xE9\x9D\xA2 \xC3\xA9.dwg");
    // The other way round: bytes written by the narrow form must come back as one wide character.
    ASSERT_TRUE(WritePrivateProfileStringA("CMP", "LASTNEW", "\xC3\xA9", folder_.File("pl\xC3\xA4ne.ini").c_str()));
    wchar_t wide[kBufferSize];
    GetPrivateProfileStringW(L"CMP", L"LASTNEW", L"", wide, kBufferSize, widePath.c_str());
    EXPECT_EQ(std::wstring(wide), L"\u00e9");
}

// ---- Hand edits and the cache -----------------------------------------------------------------

TEST_F(ProfileFile, HandEditRightAfterAReadIsSeen)
{
    // Same size, well within the same second: only a stamp finer than seconds, or a fresh read,
    // tells the two apart.
    WriteBytes(Utf8Path(), "[CMP]\nLAYER=0\n");
    // Each round reads what the round before wrote: round 0 finds 0 and writes 5, round 1 finds 5
    // and writes 0. The edit follows the read at once, and twenty rounds give a stale answer many
    // chances to show.
    for (int round = 0; round < 20; ++round) {
        const char* next = round % 2 ? "[CMP]\nLAYER=0\n" : "[CMP]\nLAYER=5\n";
        EXPECT_EQ(ReadText(Path(), _T("CMP"), _T("LAYER")), round % 2 ? _T("5") : _T("0"));
        WriteBytes(Utf8Path(), next);
    }
}

TEST_F(ProfileFile, HandEditInTheSameSecondIsSeenWhenTheCopyIsKept)
{
    // The file's stamps lie in the past, so the first read keeps its copy; the edit keeps the size
    // and moves the modification time by nanoseconds only.
    WriteBytes(Utf8Path(), "[CMP]\nCOLORADD=3\n");
    // utimensat takes the access time first and the modification time second, each as seconds and
    // nanoseconds.
    timespec stamp[2] = {{1000000000, 100}, {1000000000, 100}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Utf8Path().c_str(), stamp, 0), 0);
    ::usleep(200 * 1000);
    // Read more than once, so that a copy kept by the first read would be in use before the edit.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GetPrivateProfileInt(_T("CMP"), _T("COLORADD"), 0, Path().c_str()), 3u);

    WriteBytes(Utf8Path(), "[CMP]\nCOLORADD=4\n");
    stamp[0].tv_nsec = stamp[1].tv_nsec = 200;
    // The write above set the time to now. Putting the old second back, with 200 nanoseconds
    // instead of 100, leaves those nanoseconds as the difference in the modification time; without
    // this call the seconds would give the edit away.
    ASSERT_EQ(::utimensat(AT_FDCWD, Utf8Path().c_str(), stamp, 0), 0);
    EXPECT_EQ(GetPrivateProfileInt(_T("CMP"), _T("COLORADD"), 0, Path().c_str()), 4u);
}

TEST_F(ProfileFile, ReplacedFileIsSeen)
{
    // An editor that saves by rename gives the path a new file of the same size and times.
    WriteBytes(Utf8Path(), "[CMP]\nK=a\n");
    WriteBytes(folder_.File("new.ini"), "[CMP]\nK=b\n");
    // Both files get the same times and have the same size, so after the rename neither can tell
    // them apart; what differs is which file the path leads to.
    timespec stamp[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, Utf8Path().c_str(), stamp, 0);
    ::utimensat(AT_FDCWD, folder_.File("new.ini").c_str(), stamp, 0);
    ::usleep(200 * 1000);
    EXPECT_EQ(ReadText(Path(), _T("CMP"), _T("K")), _T("a"));
    // Repeated so that a copy kept by the read before has its turn before the file is replaced.
    EXPECT_EQ(ReadText(Path(), _T("CMP"), _T("K")), _T("a"));
    ASSERT_EQ(::rename(folder_.File("new.ini").c_str(), Utf8Path().c_str()), 0);
    EXPECT_EQ(ReadText(Path(), _T("CMP"), _T("K")), _T("b"));
}

TEST_F(ProfileFile, DeletedFileGivesDefaultsAgain)
{
    WriteBytes(Utf8Path(), "[CMP]\nK=a\n");
    EXPECT_EQ(ReadText(Path(), _T("CMP"), _T("K")), _T("a"));
    // A kept copy must not go on answering for a file that is gone.
    ASSERT_EQ(::unlink(Utf8Path().c_str()), 0);
    EXPECT_EQ(ReadText(Path(), _T("CMP"), _T("K")), kDefault);
}

// A number read over and over is answered from what the last reads gave, until anything changes
// it: each way of changing the file, right after reads that were answered so.
struct NumberChange {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing and get what they
    // need as arguments: the path as UTF-8, the same path in the flavour's text, and the folder
    // for files beside it.
    void (*change)(const std::string& path, const TString& file, const std::string& folder);
    UINT expected;  // of the next read, default 7
};

const NumberChange kNumberChanges[] = {
    {"WrittenByThisProcess",
     [](const std::string&, const TString& file, const std::string&) {
         WritePrivateProfileString(_T("CMP"), _T("LAYER"), _T("2"), file.c_str());
     },
     2},
    {"OtherKeyWritten",
     [](const std::string&, const TString& file, const std::string&) {
         WritePrivateProfileString(_T("CMP"), _T("LAYER"), _T("3"), file.c_str());
         // Writes a key that is not asked for afterwards: it must neither bring back the old LAYER
         // nor lose the 3 written just before.
         WritePrivateProfileString(_T("CMP"), _T("COLOR"), _T("1"), file.c_str());
     },
     3},
    {"EditedByHandSameSize", [](const std::string& path, const TString&, const std::string&) { WriteBytes(path, "[CMP]\nLAYER=4\n"); }, 4},
    {"ReplacedByRename",
     [](const std::string& path, const TString&, const std::string& folder) {
         // Made in the same folder, since a rename puts one file in place of another only within
         // one file system.
         WriteBytes(folder + "/other.ini", "[CMP]\nLAYER=5\n");
         ASSERT_EQ(::rename((folder + "/other.ini").c_str(), path.c_str()), 0);
     },
     5},
    {"Deleted", [](const std::string& path, const TString&, const std::string&) { ASSERT_EQ(::unlink(path.c_str()), 0); }, 7},
    {"WrittenWhileWritesAreHeld",
     [](const std::string&, const TString& file, const std::string&) {
         ASSERT_TRUE(BeginDeferredProfileWrites(file.c_str()));
         WritePrivateProfileString(_T("CMP"), _T("LAYER"), _T("6"), file.c_str());
         EXPECT_EQ(GetPrivateProfileInt(_T("CMP"), _T("LAYER"), 7, file.c_str()), 6u) << "the held text answers";
         // The read just before has answered 6 from the held text, so this second write must put
         // that answer out of use while the scope is still open.
         WritePrivateProfileString(_T("CMP"), _T("LAYER"), _T("8"), file.c_str());
         EXPECT_EQ(GetPrivateProfileInt(_T("CMP"), _T("LAYER"), 7, file.c_str()), 8u) << "the held text answers";
         // Closes the scope before the test reads again, so the 8 must then come from the file.
         ASSERT_TRUE(EndDeferredProfileWrites(file.c_str()));
     },
     8},
};

void PrintTo(const NumberChange& c, std::ostream* out)
{
    *out << c.name;
}

class ProfileNumberChange : public ProfileFile, public ::testing::WithParamInterface<NumberChange> {};

TEST_P(ProfileNumberChange, IsSeenByTheNextRead)
{
    WriteBytes(Utf8Path(), "[CMP]\nLAYER=1\n");
    timespec stamp[2] = {{1000000000, 0}, {1000000000, 0}};
    // An old time, because a file changed a moment ago could change again within the same stamp.
    ASSERT_EQ(::utimensat(AT_FDCWD, Utf8Path().c_str(), stamp, 0), 0);  // a settled copy, kept
    // Repeated reads give remembered answers a chance to be used. COLOR is missing and asked for
    // with two defaults in turn: an answer remembered without its default would give 7 where 9 is
    // due.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(GetPrivateProfileInt(_T("CMP"), _T("LAYER"), 7, Path().c_str()), 1u);
        ASSERT_EQ(GetPrivateProfileInt(_T("CMP"), _T("COLOR"), 7, Path().c_str()), 7u);
        ASSERT_EQ(GetPrivateProfileInt(_T("CMP"), _T("COLOR"), 9, Path().c_str()), 9u) << "each default its own answer";
    }
    GetParam().change(Utf8Path(), Path(), folder_.Path());
    EXPECT_EQ(GetPrivateProfileInt(_T("CMP"), _T("LAYER"), 7, Path().c_str()), GetParam().expected);
    // Once more, since the first answer after the change may itself be remembered and must be the
    // new one.
    EXPECT_EQ(GetPrivateProfileInt(_T("CMP"), _T("LAYER"), 7, Path().c_str()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, ProfileNumberChange, ::testing::ValuesIn(kNumberChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFile, ManyFilesReadInTurnStayApart)
{
    // More files than any cache keeps, read round and round.
    for (int i = 0; i < 50; ++i) WriteBytes(folder_.File(std::to_string(i)), "[A]\nK=" + std::to_string(i) + "\n");
    // From the second round on, a file may have been dropped and read again, and must still answer
    // with its own number.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 50; ++i) {
            // The default -1 becomes the largest UINT, which equals no file number, so a failed
            // read cannot pass for a right answer.
            ASSERT_EQ(GetPrivateProfileInt(_T("A"), _T("K"), -1, folder_.FileText(std::to_string(i)).c_str()), UINT(i));
        }
    }
}

TEST_F(ProfileFile, ManyKeysAndSectionsReadInTurnStayApart)
{
    // More keys and sections than any conversion is kept for, read round and round; the key is
    // also asked for from one buffer rewritten between reads, as a caller's buffer would be.
    std::string bytes;
    for (int s = 0; s < 12; ++s) {
        bytes += "[S" + std::to_string(s) + "]\n";
        // 100 * s + k is a different number for each pair, as k stays below 100: section 3 with
        // key 7 holds 307. An answer taken from a wrong pair therefore shows, and its digits tell
        // from which.
        for (int k = 0; k < 12; ++k) bytes += "K" + std::to_string(k) + "=" + std::to_string(100 * s + k) + "\n";
    }
    WriteBytes(Utf8Path(), bytes);
    TCHAR key[8] = {0};
    for (int round = 0; round < 3; ++round) {
        for (int s = 0; s < 12; ++s) {
            const TString section = T("S" + std::to_string(s));
            for (int k = 0; k < 12; ++k) {
                const TString name = T("K" + std::to_string(k));
                // The + 1 copies the terminator too. Without it K0 written over K11 would leave
                // K01 in the buffer, a key that does not exist.
                std::copy_n(name.c_str(), name.size() + 1, key);
                ASSERT_EQ(GetPrivateProfileInt(section.c_str(), key, -1, Path().c_str()), UINT(100 * s + k))
                    << "round " << round << ", section " << s << ", key " << k;
            }
        }
    }
}

// ---- Atomic writes and refused writes ---------------------------------------------------------

std::vector<std::string> FolderNames(const std::string& folder)
{
    // The names in a folder come in no set order, so they are sorted before a test compares them
    // with a fixed list.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ProfileFile, WriteKeepsPermissionsAndLeavesNoSibling)
{
    WriteBytes(Utf8Path(), "[CMP]\nK=1\n");
    // Neither the usual 0644 of a new file nor the 0600 of a temporary one, so a write that
    // replaced the file without carrying over its mode would show.
    ASSERT_EQ(::chmod(Utf8Path().c_str(), 0640), 0);
    ASSERT_TRUE(WritePrivateProfileString(_T("CMP"), _T("K"), _T("2"), Path().c_str()));
    struct stat info {};
    ASSERT_EQ(::stat(Utf8Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The one name left shows that a write which used a helper file in this folder has cleared it
    // away.
    EXPECT_EQ(FolderNames(folder_.Path()), std::vector<std::string>{"settings.ini"});
}

TEST_F(ProfileFile, WriteThroughSymbolicLinkKeepsTheLink)
{
    ASSERT_EQ(::mkdir(folder_.File("real").c_str(), 0700), 0);
    WriteBytes(folder_.File("real/settings.ini"), "[CMP]\nK=1\n");
    // The target is relative to the scratch folder, where the link lies. A rename onto the link's
    // own path would replace the link by a plain file, which the lstat below would show.
    ASSERT_EQ(::symlink("real/settings.ini", Utf8Path().c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString(_T("CMP"), _T("K"), _T("2"), Path().c_str()));
    struct stat info {};
    ASSERT_EQ(::lstat(Utf8Path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // Read through the real path, so the new value must have reached the file behind the link.
    EXPECT_EQ(TryReadBytes(folder_.File("real/settings.ini")), "[CMP]\nK=2\n");
}

TEST_F(ProfileFile, WriteIntoReadOnlyFolderFailsWithoutDamage)
{
    const std::string folder = folder_.File("locked");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/settings.ini";
    const std::string before = "[CMP]\nK=1\n; every byte stays\n";
    WriteBytes(file, before);
    // Comes after the file is written, as nothing can be created here from now on. As a local it
    // ends before folder_ does, so the folder has its rights back, and is no longer immutable,
    // when the scratch folder is removed.
    WriteLock lock(folder);
    if (!lock.Holds()) GTEST_SKIP() << "this process writes into read-only folders";

    const TString path = cadtext::FromUtf8(file);
    // The three calls stand for the three kinds of change: a value replaced, a key added, a
    // section removed. None of them may touch the file.
    EXPECT_FALSE(WritePrivateProfileString(_T("CMP"), _T("K"), _T("2"), path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(_T("CMP"), _T("NEW"), _T("2"), path.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(_T("CMP"), nullptr, nullptr, path.c_str()));
    EXPECT_EQ(TryReadBytes(file), before);
    // A refused write must not stay behind in what reads answer from, so the old value comes back.
    EXPECT_EQ(ReadText(path, _T("CMP"), _T("K")), _T("1"));
}

TEST_F(ProfileFile, WriteIntoReadOnlyFileFailsWithoutDamage)
{
    // In place, the real platform cannot open such a file; a rename must not get round that.
    const std::string before = "[CMP]\nK=1\n";
    WriteBytes(Utf8Path(), before);
    // Locks the file alone. The folder stays writable, so a new file could be made there and
    // renamed over this one, and the refusal has to come from the file's own permission.
    WriteLock lock(Utf8Path());
    if (!lock.Holds()) GTEST_SKIP() << "this process writes read-only files";
    EXPECT_FALSE(WritePrivateProfileString(_T("CMP"), _T("K"), _T("2"), Path().c_str()));
    EXPECT_EQ(TryReadBytes(Utf8Path()), before);
    EXPECT_EQ(FolderNames(folder_.Path()), std::vector<std::string>{"settings.ini"}) << "no sibling left behind";
}

TEST_F(ProfileFile, WriteUnderARegularFileFails)
{
    // A folder that cannot exist holds for every user, root included.
    WriteBytes(folder_.File("plain"), "not a folder");
    const TString path = folder_.FileText("plain/settings.ini");
    EXPECT_FALSE(WritePrivateProfileString(_T("CMP"), _T("K"), _T("2"), path.c_str()));
    EXPECT_EQ(TryReadBytes(folder_.File("plain")), "not a folder");
    // A path that runs through a file is treated as a missing file on reading: the default, and no
    // error to handle.
    EXPECT_EQ(ReadText(path, _T("CMP"), _T("K")), kDefault);
}

TEST_F(ProfileFile, FolderInPlaceOfTheFileReadsDefaultsAndRefusesWrites)
{
    ASSERT_EQ(::mkdir(Utf8Path().c_str(), 0700), 0);
    EXPECT_EQ(ReadText(Path(), _T("CMP"), _T("K")), kDefault);
    EXPECT_FALSE(WritePrivateProfileString(_T("CMP"), _T("K"), _T("2"), Path().c_str()));
    // The refused write must leave the folder standing and not put a file in its place.
    EXPECT_TRUE(PathIsDirectory(Path().c_str()));
}

// ---- Huge files -------------------------------------------------------------------------------

TEST_F(ProfileFile, HugeFileReadsAndWritesWithoutLosingBytes)
{
    // Hundreds of MB: a section of short lines, then one long line with no line end at all.
    std::string file = "[CMP]\nLAYER=0\n[BIG]\n";
    // The line has 27 bytes, so the loop below writes about six million entries with the same key,
    // and a search for a key that is not there has to pass over them all.
    const std::string line = "entry=some value of a line\n";
    while (file.size() < (160u << 20)) file += line;
    // A second [CMP] far down the file: reads must stay with the first, and the write must leave
    // this one as it is.
    file += "[CMP]\nLAYER=duplicate\n";
    file.append(size_t(60) << 20, '\xAB');
    WriteBytes(Utf8Path(), file);

    EXPECT_EQ(ReadText(Path(), _T("CMP"), _T("LAYER")), _T("0"));
    // The first of the repeated entries answers, so this read can stop early; the one for
    // "missing" cannot.
    EXPECT_EQ(ReadText(Path(), _T("BIG"), _T("entry")), _T("some value of a line"));
    EXPECT_EQ(ReadText(Path(), _T("BIG"), _T("missing")), kDefault);

    ASSERT_TRUE(WritePrivateProfileString(_T("CMP"), _T("LAYER"), _T("1"), Path().c_str()));
    // The expected file is made from the text in memory: "[CMP]\n" takes bytes 0 to 5 and "LAYER="
    // 6 to 11, so the value is byte 12. One digit for another keeps the size.
    file[12] = '1';
    auto after = TryReadBytes(Utf8Path());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->size(), file.size());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would try to print both texts on a failure,
    // hundreds of MB each.
    EXPECT_TRUE(*after == file) << "every other byte kept";
    EXPECT_EQ(ReadText(Path(), _T("CMP"), _T("LAYER")), _T("1"));
}

}  // namespace
