// The resource compiler's parser: what each statement means, and refusals of bad scripts with
// the line at fault.
#include "RcParser.h"
#include "ScratchFolder.h"
#include "winresrc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Feeds script text to the resource compiler's parser and checks the dialogs, strings and images
// it yields, or the error it leaves. Scripts that must be accepted without files go through
// Compile, which reports a refusal as a test failure but still returns the script, so its caller
// asserts the counts before indexing. Tests of refusals call CompileScriptText directly because
// they need the RcError. The name given with the text appears in error messages, and its folder is
// where bitmaps are looked up.
rc::RcScript Compile(const std::string& text)
{
    rc::RcScript script;
    rc::RcError error;
    EXPECT_TRUE(rc::CompileScriptText(text, "test.rc", script, error)) << error.Describe();
    return script;
}

TEST(ResourceCompilerTest, StatementsGetThePlatformsDefaultStyles)
{
    // One script exercises several rules at once: IDC_EDIT is an expression worth 201 that serves
    // as both a control id and a string id, doubled quotes stand for one, and the list view's
    // class is written in mixed case.
    const rc::RcScript script = Compile(R"(
#define IDD_ONE 100
#define IDC_EDIT (200 + 1)
IDD_ONE DIALOGEX 0, 0, 120, 60
STYLE DS_MODALFRAME | WS_POPUP | WS_SYSMENU
CAPTION "One ""quoted"" caption"
FONT 8, "Tahoma", 400, 0, 0x1
BEGIN
    LTEXT "Label:", IDC_STATIC, 4, 4, 30, 8
    EDITTEXT IDC_EDIT, 40, 4, 60, 14, ES_AUTOHSCROLL | NOT WS_TABSTOP
    PUSHBUTTON "&Go", 3, 4, 30, 40, 14, WS_DISABLED
    DEFPUSHBUTTON "OK", IDOK, 60, 30, 40, 14
    AUTOCHECKBOX "Check", 4, 4, 48, 40, 10
    CONTROL "", 5, "sysLISTview32", LVS_REPORT | WS_BORDER, 0, 0, 10, 10, WS_EX_CLIENTEDGE
    ICON 7, -1, 1, 2
END
STRINGTABLE
BEGIN
    1, "First\tline\n"
    IDC_EDIT "Second \x263A"
END
)");
    ASSERT_EQ(script.dialogs.size(), 1u);
    const rc::RcDialog& dialog = script.dialogs[0];
    EXPECT_EQ(dialog.id, 100);
    EXPECT_EQ(dialog.caption, "One \"quoted\" caption");
    // The STYLE statement names only the first three bits; WS_CAPTION comes from having a CAPTION
    // and DS_SETFONT from having a FONT.
    EXPECT_EQ(dialog.style, static_cast<uint32_t>(DS_MODALFRAME | WS_POPUP | WS_SYSMENU | WS_CAPTION | DS_SETFONT));
    EXPECT_EQ(dialog.fontFace, "Tahoma");
    EXPECT_EQ(dialog.fontPointSize, 8);
    // Must equal the number of rows in expected, since the loop below is bounded by the controls
    // and indexes both.
    ASSERT_EQ(dialog.controls.size(), 7u);
    const uint32_t base = WS_CHILD | WS_VISIBLE;
    // Each row is the base, the statement's own defaults and what the script adds. The edit
    // control lacks WS_TABSTOP because the script removes it with NOT, while the CONTROL statement
    // gets no tab stop unless it is written out.
    const struct {
        const char* className;
        int id;
        uint32_t style;
    } expected[] = {
        {"Static", -1, base | SS_LEFT | WS_GROUP},
        {"Edit", 201, base | ES_LEFT | WS_BORDER | ES_AUTOHSCROLL},
        {"Button", 3, base | BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
        {"Button", 1, base | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"Button", 4, base | BS_AUTOCHECKBOX | WS_TABSTOP},
        {"SysListView32", 5, base | LVS_REPORT | WS_BORDER},
        {"Static", -1, base | SS_ICON},
    };
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialog.controls[i].className, expected[i].className);
        EXPECT_EQ(dialog.controls[i].id, expected[i].id);
        EXPECT_EQ(dialog.controls[i].style, expected[i].style);
    }
    EXPECT_EQ(dialog.controls[5].exStyle, static_cast<uint32_t>(WS_EX_CLIENTEDGE));
    // A number in place of the text refers to a resource by ordinal. After it come the id -1 and
    // the position 1, 2; the size is left out.
    EXPECT_EQ(dialog.controls[6].textOrdinal, 7);
    EXPECT_EQ(dialog.controls[6].x, 1);
    ASSERT_EQ(script.strings.size(), 2u);
    EXPECT_EQ(script.strings[0].text, "First\tline\n");
    EXPECT_EQ(script.strings[1].id, 201);
    // The escape names code point U+263A, which is kept as its three UTF-8 bytes.
    EXPECT_EQ(script.strings[1].text, "Second \xE2\x98\xBA");
}

TEST(ResourceCompilerTest, RefusesBadScriptsWithTheLine)
{
    // The line is where the parser gives up, counted from 1. A missing END is reported at the last
    // line with text, a duplicate at its second definition, and an #ifdef left open at 0, as it is
    // tied to no line.
    const struct {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"100 DIALOGEX 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"a\" 1, 0, 0, 5, 5\nEND\n", 3, "expected ','"},
        {"100 DIALOGEX 0, 0, 10, 10\nSTYLE WS_CHILD | WS_WIBBLE\nBEGIN\nEND\n", 2, "unknown name WS_WIBBLE"},
        {"100 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 5, 5\n", 3, "has no END"},
        {"IDD_NOWHERE DIALOGEX 0, 0, 10, 10\nBEGIN\nEND\n", 1, "not defined as a number"},
        {"\n\nSTRINGTABLE\nBEGIN\n 1 \"open\nEND\n", 5, "closing quote"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", 4, "defined twice"},
        {"STRINGTABLE\nBEGIN\n 2 \"\"\nEND\n", 3, "empty"},
        {"100 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 5, 0, 0, 5, 5\n  LTEXT \"b\", 5, 0, 0, 5, 5\nEND\n", 4, "used twice"},
        {"100 DIALOGEX 0, 0, 10, 10\nBEGIN\n  COMBOBOX 5, 0, 0, 5, 5\nEND\n", 3, "unknown control statement"},
        {"100 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 70000, 0, 0, 5, 5\nEND\n", 3, "out of range"},
        {"100 DIALOGEX 0, 0, -10, 10\nBEGIN\nEND\n", 1, "negative"},
        {"100 MENU\nBEGIN\nEND\n", 1, "unsupported resource type"},
        {"100 BITMAP \"no-such-file.bmp\"\n", 1, "cannot read"},
        {"#if 1\n#endif\n", 1, "unsupported directive"},
        {"\n#include \"missing.h\"\n", 2, "cannot find"},
        {"#ifdef X\n", 0, "without #endif"},
        {"100 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 5, 5 @\nEND\n", 3, "unexpected character"},
        {"100 DIALOGEX 0, 0, 10, 10 /* never closed\n", 1, "comment"},
        {"STRINGTABLE\nBEGIN\n 1 \"\xff\"\nEND\n", 3, "not UTF-8"},
        {"100 DIALOGEX 0x, 0, 10, 10\n", 1, "without digits"},
        {"100 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", NOT 1, 0, 0, 5, 5\nEND\n", 3, "NOT is only allowed in a style"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.script);
        rc::RcScript script;
        rc::RcError error;
        EXPECT_FALSE(rc::CompileScriptText(bad.script, "bad.rc", script, error));
        EXPECT_EQ(error.line, bad.line) << error.Describe();
        // Only a fragment is compared, so the rest of a message can be reworded without touching
        // the table.
        EXPECT_NE(error.message.find(bad.message), std::string::npos) << error.Describe();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test: the first row needs "bad.rc:3: error: ".
        EXPECT_EQ(error.Describe().rfind("bad.rc:" + std::to_string(bad.line) + ": error: ", 0), 0u);
    }
}

TEST(ResourceCompilerTest, ImagesAreReadBesideTheScriptAndChecked)
{
    fixtures::ScratchFolder scratch;
    ASSERT_TRUE(scratch.IsReady());
    const std::filesystem::path folder = scratch.Path();
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // parser looks for them. Binary mode keeps them unaltered.
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    // A 2 by 1 bitmap of 24 bits: file header, information header, one padded row.
    std::string bitmap = std::string("BM") + std::string(4, '\0') + std::string(4, '\0') + std::string("\x36\0\0\0", 4);
    // Lengths are passed explicitly because the embedded nulls would otherwise end each literal.
    // The headers take 14 and 40 bytes, which gives the pixel offset 0x36, or 54. The row needs 2
    // * 3 = 6 bytes, padded to 8, for 62 in all.
    bitmap += std::string("\x28\0\0\0", 4) + std::string("\x02\0\0\0", 4) + std::string("\x01\0\0\0", 4) + std::string("\x01\0\x18\0", 4);
    bitmap += std::string(24, '\0') + std::string(8, '\x7f');
    write("ok.bmp", bitmap);
    // Both headers are whole, but only 2 of the 8 pixel bytes remain, so the refusal has to come
    // from comparing the size with the dimensions.
    write("short.bmp", bitmap.substr(0, 56));
    write("text.bmp", "not a bitmap at all, just text......................................");

    rc::RcScript script;
    rc::RcError error;
    // No script is written under this name; it only tells the parser which folder holds the
    // bitmaps.
    const std::string name = (folder / "images.rc").string();
    EXPECT_TRUE(rc::CompileScriptText("5 BITMAP \"ok.bmp\"\n", name, script, error)) << error.Describe();
    ASSERT_EQ(script.images.size(), 1u);
    EXPECT_EQ(script.images[0].width, 2);
    EXPECT_EQ(script.images[0].height, 1);
    EXPECT_EQ(script.images[0].bytes.size(), bitmap.size());
    for (const char* broken : {"short.bmp", "text.bmp"}) {
        rc::RcScript refused;
        EXPECT_FALSE(rc::CompileScriptText(std::string("\n6 BITMAP \"") + broken + "\"\n", name, refused, error)) << broken;
        EXPECT_EQ(error.line, 2) << broken;
    }
}

}  // namespace
