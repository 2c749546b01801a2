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
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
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
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char lead = *p;
        uint32_t c = 0;
        int extra = 0;
        if (lead < 0x80) { c = lead; }
        else if ((lead & 0xE0) == 0xC0) { c = lead & 0x1F; extra = 1; }
        else if ((lead & 0xF0) == 0xE0) { c = lead & 0x0F; extra = 2; }
        else if ((lead & 0xF8) == 0xF0) { c = lead & 0x07; extra = 3; }
        else { out += wchar_t(0xFFFD); ++p; continue; }
        ++p;
        bool ok = end - p >= extra;
        for (int k = 0; ok && k < extra; ++k) {
            if ((p[k] & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (p[k] & 0x3F);
        }
        if (!ok) { out += wchar_t(0xFFFD); continue; }  // a broken sequence costs one character, not the rest
        p += extra;
        static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        out += static_cast<wchar_t>(c);
    }
    return out;
}

size_t CopyToBuffer(const TString& text, TCHAR* buffer, size_t bufferSize)
{
    if (!buffer || bufferSize == 0) return 0;
    size_t count = text.size() < bufferSize - 1 ? text.size() : bufferSize - 1;
#ifndef CAD_UNICODE
    // Never cut a UTF-8 sequence in half.
    while (count > 0 && count < text.size() && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) --count;
#endif
    text.copy(buffer, count);
    buffer[count] = 0;
    return count;
}

}  // namespace cadtext
