/*
 * Converts between wide text and UTF-8 and copies text into fixed caller buffers. Both conversions
 * first measure the leading ASCII run; when it spans the whole text, units are copied one to one,
 * otherwise the work starts over from the first character.
 */
#include "standin_os.h"

namespace cadtext {

std::string Utf8FromWide(std::wstring_view text)
{
    std::string out;
    // Most texts (keys, handles, layer names) are plain ASCII: one pass, no per-character growth.
    size_t ascii = 0;
    while (ascii < text.size() && static_cast<uint32_t>(text[ascii]) < 0x80) ++ascii;
    if (ascii == text.size()) {
        out.resize(text.size());
        for (size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(text[i]);
        return out;
    }
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        // wchar_t is 32 bits here, but a text that came through a 16-bit host may hold surrogate pairs.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            uint32_t low = static_cast<uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits above the base: 0xD83D, 0xDE00 gives 0x10000 + 0xF400
                // + 0x200 = 0x1F600. The extra step skips the low half; an unpaired half goes on
                // unchanged.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(c, out);
    }
    return out;
}

std::wstring WideFromUtf8(std::string_view text)
{
    std::wstring out;
    size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    if (ascii == text.size()) {
        out.resize(text.size());
        for (size_t i = 0; i < ascii; ++i) out[i] = static_cast<wchar_t>(text[i]);
        return out;
    }
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out += static_cast<wchar_t>(NextUtf8Char(text, i));
    return out;
}

size_t CopyToBuffer(const TString& text, TCHAR* buffer, size_t bufferSize)
{
    if (!buffer || bufferSize == 0) return 0;
    // One place is held back for the terminator: a buffer of 8 takes at most 7 units.
    size_t count = text.size() < bufferSize - 1 ? text.size() : bufferSize - 1;
#ifndef CAD_UNICODE
    count = WholeUtf8Prefix(text, count);
#endif
    text.copy(buffer, count);
    buffer[count] = 0;
    return count;
}

}  // namespace cadtext
