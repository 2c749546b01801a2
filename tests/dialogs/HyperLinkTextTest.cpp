// The link's texts: what the user is told for each code the open operation fails with, and where
// the desktop's browser command is cut to take the URL.
#include "dialogs/HyperLink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string U(const TString& text) { return cadtext::ToUtf8(text); }
TString T(const std::string& text) { return TString(cadtext::FromUtf8(text)); }

TEST(HyperLinkText, EachFailureCodeHasItsTextAfterTheFirstLine)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {5, "The operating system denied\naccess to the specified file."},
        {8, "There was not enough memory to complete the operation."},
        {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
        {26, "A sharing violation occurred. "},
        {27, "The filename association is\nincomplete or invalid."},
        {28, "The DDE transaction could not\nbe completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        // Codes without a text of their own.
        {4, "Unknown Error (4) occurred."},
        {1, "Unknown Error (1) occurred."},
        {-7, "Unknown Error (-7) occurred."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U(CHyperLink::FailureMessage(c.code)), std::string("Unable to open hyperlink:\n\n") + c.text) << c.code;
    }
}

TEST(HyperLinkText, TheBrowserCommandIsCutWhereItsPlaceholderStarts)
{
    const struct {
        const char* line;
        const char* cut;
    } cases[] = {
        // The real platform's form, quoted and bare.
        {"\"C:\\Browser\\browser.exe\" -nohome \"%1\"", "\"C:\\Browser\\browser.exe\" -nohome "},
        {"browser.exe %1", "browser.exe "},
        // A desktop entry's field codes.
        {"/usr/bin/browser --new-window %u", "/usr/bin/browser --new-window "},
        {"browser %U", "browser "},
        {"viewer \"%f\" --flag", "viewer "},
        {"viewer %F", "viewer "},
        // The quoted form wins over a bare one earlier in the line.
        {"browser %1x \"%1\"", "browser %1x "},
        // None: the whole line stays, the URL goes after it.
        {"browser --private", "browser --private"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U(CHyperLink::CutAtPlaceholder(T(c.line))), c.cut) << c.line;
    }
}

}  // namespace
