// Texts: code pages before AC1021, UTF-8 from it, \U+ and \M+ escapes, carets in ASCII files, and
// the way back into the drawing's own encoding.
#include "DxfTestSupport.h"

namespace {

// An ASCII drawing of the given release and code page holding one TEXT whose group 1 is `value`.
std::string TextDrawing(std::string_view version, std::string_view codePage, std::string_view value)
{
    // The header comes first, so the version and code page are known from the file itself. Both
    // variables are plain 9/name and value pairs inside the HEADER section object, which adds no
    // objects of its own and keeps the TEXT at kTextObject.
    std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n";
    text.append(version).append("\n  9\n$DWGCODEPAGE\n  3\n").append(codePage);
    // The value goes in raw, byte for byte, so it must hold no line break: one would end the value
    // early and shift every later code/value pair by a line.
    text.append("\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  1\n").append(value);
    text.append("\n  0\nENDSEC\n  0\nEOF\n");
    return text;
}

// SECTION, ENDSEC, SECTION, then the TEXT.
constexpr uint32_t kTextObject = 3;

// Tag 0 of an object is the group 0 that names it, here 0/TEXT, so the group 1 that TextDrawing
// writes next is at index 1.
const dxf::Tag& GroupOne(const dxf::Drawing& drawing) { return drawing.TagsOf(kTextObject)[1]; }

// One text as the file stores it and the UTF-8 it must decode to. Both are std::string, not const
// char*, because a value may hold a NUL: "^I^@^_" decodes to the three bytes 09 00 1F.
struct DecodeCase {
    const char* what;
    const char* version;
    const char* codePage;
    std::string bytes;
    std::string expected;
};

class DxfTextDecoding : public testing::TestWithParam<DecodeCase> {};

// The whole way is covered: the reader takes the version and code page from the header, and
// TextValue applies them only when asked for the text.
TEST_P(DxfTextDecoding, GivesUtf8)
{
    const DecodeCase& c = GetParam();
    const dxf::Drawing drawing = dxftest::Read(TextDrawing(c.version, c.codePage, c.bytes));
    EXPECT_EQ(dxf::TextValue(drawing, GroupOne(drawing)), c.expected) << c.what;
}

// Worked values: the pair D83D, DCD0 joins to 10000 + 3D * 400 + D0 = 1F4D0 (hex), which is F0 9F
// 93 90 in UTF-8. After \M+ one digit picks the page and four hex digits give two bytes, so
// \M+1835C yields the same letter as the raw bytes 83 5C under dos932. A caret takes 40 hex off
// the next character: ^J is 4A - 40 = 0A. The literal "\xC3" "b" is split because b would
// otherwise be read as another hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfTextDecoding,
    testing::Values(
        DecodeCase{"cp1252 bytes", "AC1015", "ANSI_1252", "\xD8 \x80 \xE9", "\xC3\x98 \xE2\x82\xAC \xC3\xA9"},
        DecodeCase{"code page names are matched without case", "AC1009", "ansi_1252", "\xB0", "\xC2\xB0"},
        DecodeCase{"cp1251", "AC1015", "ANSI_1251", "\xC0\xE1", "\xD0\x90\xD0\xB1"},
        DecodeCase{"DOS 850", "AC1012", "dos850", "\x81", "\xC3\xBC"},
        DecodeCase{"GBK", "AC1015", "ANSI_936", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},
        // In Shift-JIS "\x83\x5C" is one letter whose second byte is a backslash: no escape starts there.
        DecodeCase{"CP932 trail byte 0x5C", "AC1012", "dos932", "\x83\x5CU+0041", "\xE3\x82\xBDU+0041"},
        DecodeCase{"Johab keeps ASCII as ASCII", "AC1015", "ANSI_1361", "C:\\dir \x88\x61", "C:\\dir \xEA\xB0\x80"},
        DecodeCase{"a lead byte cut off at the end", "AC1015", "ANSI_936", "a\xD6", "a\xEF\xBF\xBD"},
        DecodeCase{"unknown code page is 1252", "AC1015", "NO_SUCH_PAGE", "\xE9", "\xC3\xA9"},
        DecodeCase{"UTF-8 from AC1021, whatever the code page", "AC1021", "ANSI_936", "\xC3\xA9\xE4\xB8\xAD", "\xC3\xA9\xE4\xB8\xAD"},
        DecodeCase{"a byte that is no UTF-8 in a UTF-8 drawing", "AC1027", "ANSI_1252", "a\x8D\xC3" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
        DecodeCase{"\\U+ escapes", "AC1015", "ANSI_1252", "\\U+039B\\U+0391x", "\xCE\x9B\xCE\x91x"},
        DecodeCase{"\\U+ lower case", "AC1015", "ANSI_1252", "\\u+03bb", "\xCE\xBB"},
        DecodeCase{"\\U+ surrogate pair", "AC1015", "ANSI_1252", "\\U+D83D\\U+DCD0", "\xF0\x9F\x93\x90"},
        DecodeCase{"\\U+ in a UTF-8 drawing", "AC1032", "ANSI_1252", "94\\U+00B0", "94\xC2\xB0"},
        DecodeCase{"\\U+ cut short stays as it is", "AC1015", "ANSI_1252", "a\\U+12", "a\\U+12"},
        DecodeCase{"\\M+ Simplified Chinese", "AC1015", "ANSI_1252", "\\M+5D7DF", "\xE8\xB5\xB0"},
        DecodeCase{"\\M+ Japanese", "AC1015", "ANSI_1252", "\\M+1835C", "\xE3\x82\xBD"},
        DecodeCase{"\\M+ Korean Johab", "AC1015", "ANSI_1252", "\\M+48861", "\xEA\xB0\x80"},
        DecodeCase{"\\M+ of an unknown page stays", "AC1015", "ANSI_1252", "\\M+9ABCD", "\\M+9ABCD"},
        DecodeCase{"caret line feed", "AC1015", "ANSI_1252", "a^Jb", "a\nb"},
        DecodeCase{"caret space is a caret", "AC1015", "ANSI_1252", "2^ 3", "2^3"},
        DecodeCase{"caret controls", "AC1015", "ANSI_1252", "^I^@^_", std::string("\t\0\x1F", 3)},
        DecodeCase{"caret before another letter stays", "AC1015", "ANSI_1252", "x^y^", "x^y^"},
        DecodeCase{"escapes after the code page", "AC1015", "ANSI_1252", "\xC4^J\\U+00C4", "\xC3\x84\n\xC3\x84"}));

// This plain TEST lives in the suite DxfTextDecoding, while the parameterized cases run as
// Cases/DxfTextDecoding. Without that prefix GoogleTest would find two fixture classes in one
// suite and fail.
TEST(DxfTextDecoding, CaretsAreAsciiOnly)
{
    // The drawing has no header, so the lone byte B0 must come out through the 1252 fallback. The
    // \U+00B0 beside it shows that this escape does apply in binary files, while ^J stays two
    // characters.
    const std::string bytes =
        dxftest::BinaryDxf(false).Entities().Text(0, "TEXT").Text(1, "a^Jb\\U+00B0\xB0").End().bytes();
    const dxf::Drawing drawing = dxftest::Read(bytes);
    ASSERT_EQ(drawing.form, dxf::FileForm::Binary);
    // The file's tags run 0/SECTION, 2/ENTITIES, 0/TEXT, 1/value, so the text is tag 3 of the
    // whole drawing.
    EXPECT_EQ(dxf::TextValue(drawing, drawing.tags[3]), "a^Jb\xC2\xB0\xC2\xB0");
}

TEST(DxfTextDecoding, RealDrawings)
{
    // The macro has to stand in the test body itself, since GTEST_SKIP returns from the function
    // it is used in.
    DXFTEST_REQUIRE_SHARED_DRAWINGS();
    struct Case {
        const char* file;
        const char* variable;  // header variable, or null for the first group 1 holding `expected`
        std::string expected;
    };
    const Case cases[] = {
        {"ezdxf/ASCII_R12.dxf", "$CLAYER", "\xCE\x9B\xCE\x91\xCE\x93\xCE\x95\xCE\xA1\xC3\x84\xC3\x9C\xC3\x96"},  // \U+ Greek, cp1252 umlauts
        {"libredwg/example_r14.dxf", nullptr, "108\xC2\xB0"},                                                    // raw cp1252 degree
        {"ACadSharp/sample_AC1032_ascii.dxf", nullptr, "this is a Mtext\nwith multiple lines in it"},            // caret line feed
    };
    for (const Case& c : cases) {
        dxf::Drawing drawing;
        ASSERT_EQ(dxf::ReadDrawingFile((dxftest::SharedDrawings() / c.file).string(), drawing).status, dxf::ReadStatus::Ok) << c.file;
        if (c.variable) {
            // The variable's values come back as a list of tags, empty when the header lacks it.
            // The check before front() keeps a missing variable from reading past an empty list.
            const auto value = dxf::HeaderVariable(drawing, c.variable);
            ASSERT_FALSE(value.empty()) << c.file;
            EXPECT_EQ(dxf::TextValue(drawing, value.front()), c.expected) << c.file;
            continue;
        }
        // The search covers all tags of the file, not one object, so the test needs no fixed
        // position or handle in the sample drawing.
        const bool found = std::any_of(drawing.tags.begin(), drawing.tags.end(), [&](const dxf::Tag& tag) {
            return tag.code == 1 && dxf::TextValue(drawing, tag) == c.expected;
        });
        EXPECT_TRUE(found) << c.file << " holds no text " << c.expected;
    }
}

struct EncodeCase {
    const char* what;
    const char* version;
    const char* codePage;
    bool binary;
    std::string utf8;
    std::string bytes;  // as the drawing stores them
};

class DxfTextEncoding : public testing::TestWithParam<EncodeCase> {};

// The new text is checked three times: as stored bytes, decoded from the same drawing, and decoded
// after a write and a read. The first pins the exact form, such as which characters become \U+;
// the last shows that the writer keeps it intact.
TEST_P(DxfTextEncoding, WritesTheDrawingsOwnEncodingAndReadsBack)
{
    const EncodeCase& c = GetParam();
    dxf::Drawing drawing;
    if (c.binary) {
        // The binary header holds the same pairs as TextDrawing in the same order. That gives
        // SECTION, ENDSEC, SECTION, TEXT again, so kTextObject and GroupOne fit both forms.
        drawing = dxftest::Read(dxftest::BinaryDxf(false)
                                    .Text(0, "SECTION").Text(2, "HEADER").Text(9, "$ACADVER").Text(1, c.version)
                                    .Text(9, "$DWGCODEPAGE").Text(3, c.codePage).Text(0, "ENDSEC")
                                    .Entities().Text(0, "TEXT").Text(1, "x").End().bytes());
    } else {
        drawing = dxftest::Read(TextDrawing(c.version, c.codePage, "x"));
    }
    // MakeTextTag needs the drawing because its form, version and code page decide the encoding.
    // The tag's bytes are looked up through that same drawing, so it is not to be used with
    // another one.
    const dxf::Tag tag = dxf::MakeTextTag(drawing, 1, c.utf8);
    EXPECT_EQ(drawing.Bytes(tag), c.bytes) << c.what;
    EXPECT_EQ(dxf::TextValue(drawing, tag), c.utf8) << c.what;

    // Through a file and back.
    ASSERT_EQ(drawing.TagsOf(kTextObject).size(), 2u);
    drawing.EditTags(kTextObject)[1] = tag;
    const dxf::Drawing reread = dxftest::Read(dxf::WriteDrawingBytes(drawing));
    EXPECT_EQ(dxf::TextValue(reread, GroupOne(reread)), c.utf8) << c.what;
}

// Characters the page lacks turn into \U+ escapes: under 1252 the first two of three letters
// become D8 and 80, the third \U+4E2D. In ASCII a raw line feed would end the value's line, hence
// ^J, and a literal caret becomes "^ " so that "^c" cannot be taken for an escape. In binary a NUL
// ends the string, hence \U+0000. Values holding a NUL are built with an explicit length, as the
// constructor from a bare literal would stop at it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfTextEncoding,
    testing::Values(
        EncodeCase{"plain ASCII", "AC1015", "ANSI_1252", false, "plain text", "plain text"},
        EncodeCase{"cp1252, the rest as \\U+", "AC1015", "ANSI_1252", false, "\xC3\x98\xE2\x82\xAC\xE4\xB8\xAD", "\xD8\x80\\U+4E2D"},
        EncodeCase{"GBK lacks the O with stroke", "AC1015", "ANSI_936", false, "\xE4\xB8\xAD\xC3\x98", "\xD6\xD0\\U+00D8"},
        EncodeCase{"Johab would write the won sign as a backslash", "AC1015", "ANSI_1361", false, "\xE2\x82\xA9\xEA\xB0\x80", "\\U+20A9\x88\x61"},
        EncodeCase{"outside the BMP as a surrogate pair", "AC1018", "ANSI_1252", false, "\xF0\x9F\x93\x90", "\\U+D83D\\U+DCD0"},
        EncodeCase{"UTF-8 from AC1021", "AC1024", "ANSI_1252", false, "\xE4\xB8\xAD\xC3\x98", "\xE4\xB8\xAD\xC3\x98"},
        EncodeCase{"carets in ASCII", "AC1024", "ANSI_1252", false, std::string("a\nb^c\t\0", 7), "a^Jb^ c^I^@"},
        EncodeCase{"binary keeps controls, escapes NUL", "AC1015", "ANSI_1252", true, std::string("a\nb^c\0\xC3\x98", 8),
                   "a\nb^c\\U+0000\xD8"}));

}  // namespace
