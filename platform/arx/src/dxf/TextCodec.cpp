/*
 * Converts strings between the bytes of a drawing and UTF-8, in both directions. Reading goes
 * through DecodeText, which first turns the bytes into UTF-8 and only then resolves escapes.
 * Writing goes through EncodeText, which handles one character at a time and falls back to an
 * escape where the code page has no place for it. Both first scan for input that needs no
 * conversion and return a plain copy of it. Carets count as escapes only in the ASCII form, so a
 * drawing's form must be passed along with its encoding. No state is kept between calls.
 */
#include "dxf/TextCodec.h"

#include "dxf/CodePage.h"

#include <standin_os.h>

namespace dxf {
namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Four hex digits at text[at]; -1 if there are not four.
int Hex4(std::string_view text, size_t at)
{
    // The bounds check lives here, so callers may pass an index near or past the end of the text.
    if (at + 4 > text.size()) return -1;
    int value = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The letter must be given in upper case; its lower-case form matches too. Only the three
// characters of the prefix are checked, so the digits after it are left to Hex4.
bool StartsEscape(std::string_view text, size_t at, char letter)
{
    return at + 2 < text.size() && text[at] == '\\' && (text[at + 1] == letter || text[at + 1] == letter + ('a' - 'A')) &&
           text[at + 2] == '+';
}

// Escapes work on the decoded text, never on the raw bytes: in the double-byte pages the second
// byte of a character can be a backslash or a caret.
std::string Unescape(std::string_view text, bool carets)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // A caret at the very end, or before a character outside these two cases such as "^a",
        // stays in the text as it is.
        if (c == '^' && carets && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == ' ') {  // "^ " is the caret itself
                out += '^';
                i += 2;
                continue;
            }
            if (next >= '@' && next <= '_') {  // ^@ NUL, ^I tab, ^J line feed ...
                out += static_cast<char>(next - '@');
                i += 2;
                continue;
            }
        }
        if (StartsEscape(text, i, 'U')) {
            int unit = Hex4(text, i + 3);
            if (unit >= 0) {
                char32_t character = static_cast<char32_t>(unit);
                // Backslash, letter, plus and four digits make 7 characters; a surrogate pair
                // takes twice that.
                size_t length = 7;
                // A character beyond the BMP comes as two escapes of a UTF-16 surrogate pair.
                if (unit >= 0xD800 && unit <= 0xDBFF && StartsEscape(text, i + 7, 'U')) {
                    const int low = Hex4(text, i + 10);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        // For example \U+D83D\U+DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                        // 0x1F600.
                        character = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
                        length = 14;
                    }
                }
                cadtext::AppendUtf8(character, out);
                i += length;
                continue;
            }
        }
        // Eight characters in all: the prefix, one digit that picks the code page, then four hex
        // digits.
        if (StartsEscape(text, i, 'M') && i + 3 < text.size()) {
            const CodePage* page = CodePage::ForMultiByteEscape(text[i + 3] - '0');
            const int code = Hex4(text, i + 4);
            if (page && code >= 0) {
                // The high byte goes first, so 82A0 becomes the bytes 82 A0. A code up to FF is
                // passed on as its low byte alone, without a leading NUL.
                const char pair[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
                page->AppendUtf8(code > 0xFF ? std::string_view(pair, 2) : std::string_view(pair + 1, 1), out);
                i += 8;
                continue;
            }
        }
        // An incomplete or unknown escape ends up here: its backslash is copied and scanning goes
        // on with the next character, so no text is lost.
        out += c;
        ++i;
    }
    return out;
}

// Reverses the pair arithmetic of Unescape: 0x1F600 leaves the offset 0xF600, which is written as
// \U+D83D\U+DE00. Smaller values are padded to four digits, as Hex4 demands.
void AppendUnicodeEscape(char32_t character, std::string& out)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto escape = [&](unsigned unit) {
        out += "\\U+";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
    };
    if (character >= 0x10000) {
        const char32_t offset = character - 0x10000;
        escape(0xD800 + (offset >> 10));
        escape(0xDC00 + (offset & 0x3FF));
    } else {
        escape(character);
    }
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        // The decoder reports a fault as U+FFFD, but the text may also hold a real U+FFFD. Only
        // the latter takes exactly the three bytes EF BF BD.
        if (cadtext::NextUtf8Char(text, i) == 0xFFFD && !(i - at == 3 && text.substr(at, 3) == "\xEF\xBF\xBD")) return false;
    }
    return true;
}

}  // namespace

std::string DecodeText(std::string_view bytes, const TextEncoding& encoding, FileForm form)
{
    const bool carets = form == FileForm::Ascii;
    bool highBytes = false;
    bool escapes = false;
    for (char c : bytes) {
        highBytes |= static_cast<unsigned char>(c) >= 0x80;
        // This looks at raw bytes, so the second byte of a double-byte character may set it
        // needlessly; Unescape then merely finds nothing to replace.
        escapes |= c == '\\' || (carets && c == '^');
    }
    const bool pageDecoding = highBytes && !encoding.utf8;
    const bool badUtf8 = highBytes && encoding.utf8 && !IsValidUtf8(bytes);
    if (!pageDecoding && !badUtf8 && !escapes) return std::string(bytes);  // the common case: one allocation, the result
    std::string text;
    if (pageDecoding) {
        text.reserve(bytes.size() + bytes.size() / 2);
        CodePage::ForDwgCodePage(encoding.codePage).AppendUtf8(bytes, text);
    } else if (badUtf8) {
        // A byte that starts no UTF-8 sequence costs one replacement character, so that what the
        // database hands out is always UTF-8.
        text.reserve(bytes.size() + 8);
        for (size_t i = 0; i < bytes.size();) cadtext::AppendUtf8(cadtext::NextUtf8Char(bytes, i), text);
    } else {
        text.assign(bytes);
    }
    return escapes ? Unescape(text, carets) : text;
}

std::string EncodeText(std::string_view utf8, const TextEncoding& encoding, FileForm form)
{
    const bool carets = form == FileForm::Ascii;
    bool plain = true;
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Only printable ASCII without an escaped caret may skip the loop below.
        if (byte < 0x20 || byte >= 0x80 || (carets && c == '^')) {
            plain = false;
            break;
        }
    }
    if (plain) return std::string(utf8);

    // A null page means that the output is UTF-8.
    const CodePage* page = encoding.utf8 ? nullptr : &CodePage::ForDwgCodePage(encoding.codePage);
    std::string out;
    out.reserve(utf8.size() + 8);
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = cadtext::NextUtf8Char(utf8, i);
        if (c < 0x20) {
            // An ASCII line holds no line end; a binary string holds no NUL.
            if (carets) {
                out += '^';
                // Tab (9) becomes "^I" and 0x1F becomes "^_", the range that Unescape maps back.
                out += static_cast<char>(c + '@');
            } else if (c == 0) {
                AppendUnicodeEscape(0, out);
            } else {
                out += static_cast<char>(c);
            }
        } else if (c == '^' && carets) {
            out += "^ ";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (!page) {
            cadtext::AppendUtf8(c, out);
        } else if (!page->AppendEncoded(c, out)) {
            AppendUnicodeEscape(c, out);
        }
    }
    return out;
}

}  // namespace dxf
