// The 8-bit and double-byte code pages of drawings before AC1021, by their $DWGCODEPAGE names.
// Single-byte pages decode through a table built once; double-byte pages (Japanese, Chinese,
// Korean) go through iconv.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dxf {

class CodePage {
public:
    // The page a $DWGCODEPAGE value names ("ANSI_1252", "dos850", "ansi_936" ...); an unknown or
    // empty name gives ANSI_1252, as real readers assume. The object lives as long as the program.
    static const CodePage& ForDwgCodePage(std::string_view name);
    // The page of a \M+n escape (1 Japanese, 2 Traditional Chinese, 3 Korean Wansung, 4 Korean
    // Johab, 5 Simplified Chinese); null for another n.
    static const CodePage* ForMultiByteEscape(int index);

    // Appends the UTF-8 of bytes in this page; a byte the page does not define gives U+FFFD.
    void AppendUtf8(std::string_view bytes, std::string& utf8) const;
    // Appends the page's bytes for one character; false (nothing appended) when the page lacks it.
    bool AppendEncoded(char32_t character, std::string& bytes) const;

    const std::string& iconvName() const { return iconvName_; }
    bool multiByte() const { return multiByte_; }

    CodePage(std::string iconvName, bool multiByte);

private:
    void BuildSingleByteTable();

    std::string iconvName_;
    bool multiByte_;
    std::array<char32_t, 128> upperHalf_{};               // single-byte pages: bytes 0x80-0xFF
    std::vector<std::pair<char32_t, unsigned char>> reverse_;  // sorted by character
};


}  // namespace dxf
