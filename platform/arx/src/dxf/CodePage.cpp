/*
 * Turns text between UTF-8 and the code page a drawing names. A page name or escape index is
 * looked up in fixed tables and leads to one shared CodePage for each iconv name, built under a
 * lock on first request and kept from then on. Single-byte pages fill a 128-entry table and its
 * sorted reverse at construction, and afterwards convert without iconv. Multi-byte pages hold no
 * table and convert one character at a time through descriptors that belong to the calling thread.
 * Bytes and characters below 0x80 pass through unchanged in both directions.
 */
#include "dxf/CodePage.h"

#include <standin_os.h>

#include <iconv.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace dxf {
namespace {

struct PageName {
    std::string_view dwgName;  // upper case; $DWGCODEPAGE values are matched without case ("ansi_1252", "dos850")
    const char* iconvName;
    bool multiByte;
};

// Several names may share one iconv name, as ANSI_932 and DOS932 share CP932. Their multiByte
// flags must agree, because PageByIconvName keys on the iconv name alone and keeps the flag of
// whichever request came first.
constexpr PageName kPageNames[] = {
    {"ANSI_874", "CP874", false},     {"ANSI_932", "CP932", true},      {"ANSI_936", "GBK", true},
    {"ANSI_949", "CP949", true},      {"ANSI_950", "CP950", true},      {"ANSI_1250", "CP1250", false},
    {"ANSI_1251", "CP1251", false},   {"ANSI_1252", "CP1252", false},   {"ANSI_1253", "CP1253", false},
    {"ANSI_1254", "CP1254", false},   {"ANSI_1255", "CP1255", false},   {"ANSI_1256", "CP1256", false},
    {"ANSI_1257", "CP1257", false},   {"ANSI_1258", "CP1258", false},   {"ANSI_1361", "JOHAB", true},
    {"DOS437", "CP437", false},       {"DOS737", "CP737", false},       {"DOS775", "CP775", false},
    {"DOS850", "CP850", false},       {"DOS852", "CP852", false},       {"DOS855", "CP855", false},
    {"DOS857", "CP857", false},       {"DOS860", "CP860", false},       {"DOS861", "CP861", false},
    {"DOS862", "CP862", false},       {"DOS863", "CP863", false},       {"DOS864", "CP864", false},
    {"DOS865", "CP865", false},       {"DOS866", "CP866", false},       {"DOS869", "CP869", false},
    {"DOS932", "CP932", true},        {"DOS936", "GBK", true},          {"DOS949", "CP949", true},
    {"DOS950", "CP950", true},        {"MACINTOSH", "MACINTOSH", false}, {"BIG5", "BIG5", true},
    {"GB2312", "GB2312", true},       {"KSC5601", "EUC-KR", true},      {"JOHAB", "JOHAB", true},
    {"ISO8859_1", "ISO-8859-1", false}, {"ISO8859_2", "ISO-8859-2", false}, {"ISO8859_3", "ISO-8859-3", false},
    {"ISO8859_4", "ISO-8859-4", false}, {"ISO8859_5", "ISO-8859-5", false}, {"ISO8859_6", "ISO-8859-6", false},
    {"ISO8859_7", "ISO-8859-7", false}, {"ISO8859_8", "ISO-8859-8", false}, {"ISO8859_9", "ISO-8859-9", false},
};
constexpr PageName kDefaultPage = {"ANSI_1252", "CP1252", false};

// \M+n: the page by its index in the escape.
constexpr const char* kMultiByteEscapePages[] = {"CP932", "CP950", "CP949", "JOHAB", "GBK"};

// Windows-1252's 0x80-0x9F; 0xA0-0xFF are Latin-1. Built in, so that the default page needs no
// converter at all; 0xFFFD where the page defines nothing.
constexpr char32_t k1252Controls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

bool EqualsUpper(std::string_view text, std::string_view upper)
{
    // The size test comes first because std::equal reads as many characters from upper as text
    // has. Only text is folded, and only a to z, so the result does not depend on the locale and
    // upper must already be in capitals.
    return text.size() == upper.size() && std::equal(text.begin(), text.end(), upper.begin(), [](char a, char b) {
               return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
           });
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Owns one iconv descriptor. Copying is ruled out because two owners would close the same
// descriptor twice.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as null. Callers test this before any
    // conversion.
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

private:
    iconv_t handle_;
};

// iconv descriptors keep state, so every thread has its own, opened on first use: one for each
// page and direction.
Converter& ThreadConverter(const CodePage& page, bool toUtf8)
{
    // The key holds the page's address, so a page must stay where it is while threads use it;
    // those from PageByIconvName do.
    thread_local std::map<std::pair<const CodePage*, bool>, std::unique_ptr<Converter>> converters;
    std::unique_ptr<Converter>& slot = converters[{&page, toUtf8}];
    // A converter that failed to open fills the slot too, so the open is not tried again for each
    // string on this thread.
    if (!slot) {
        const char* name = page.iconvName().c_str();
        // UTF-32LE has a fixed byte order and no byte order mark, so each decoded character is
        // exactly four bytes, lowest first.
        slot = toUtf8 ? std::make_unique<Converter>("UTF-32LE", name) : std::make_unique<Converter>(name, "UTF-8");
    }
    return *slot;
}

const CodePage& PageByIconvName(const char* iconvName, bool multiByte)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<CodePage>, std::less<>> pages;
    // The lock is held while a new page builds its table, so the CodePage constructor must not
    // call back into this function: the mutex is not recursive.
    std::lock_guard lock(mutex);
    auto found = pages.find(std::string_view(iconvName));
    if (found == pages.end()) found = pages.emplace(iconvName, std::make_unique<CodePage>(iconvName, multiByte)).first;
    return *found->second;
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

const CodePage& CodePage::ForDwgCodePage(std::string_view name)
{
    name = Trimmed(name);
    for (const PageName& page : kPageNames)
        if (EqualsUpper(name, page.dwgName)) return PageByIconvName(page.iconvName, page.multiByte);
    return PageByIconvName(kDefaultPage.iconvName, kDefaultPage.multiByte);
}

const CodePage* CodePage::ForMultiByteEscape(int index)
{
    // Escape indexes count from 1: 1 gives CP932, 5 gives GBK, while 0 and 6 give null.
    if (index < 1 || index > static_cast<int>(std::size(kMultiByteEscapePages))) return nullptr;
    return &PageByIconvName(kMultiByteEscapePages[index - 1], true);
}

CodePage::CodePage(std::string iconvName, bool multiByte) : iconvName_(std::move(iconvName)), multiByte_(multiByte)
{
    if (!multiByte_) BuildSingleByteTable();
}

void CodePage::BuildSingleByteTable()
{
    // Starts every page as 1252: byte 0x80 is i = 0 and takes 0x20AC from the table, byte 0xA0 is
    // i = 32 and becomes U+00A0.
    for (int i = 0; i < 128; ++i) upperHalf_[i] = i < 32 ? k1252Controls[i] : static_cast<char32_t>(0x80 + i);
    if (iconvName_ != kDefaultPage.iconvName) {
        // Without the converter (a system without gconv modules) the page falls back to 1252.
        Converter converter("UTF-32LE", iconvName_.c_str());
        if (converter.valid()) {
            for (int i = 0; i < 128; ++i) {
                char in = static_cast<char>(0x80 + i);
                unsigned char out[8] = {};
                char* inPtr = &in;
                size_t inLeft = 1;
                char* outPtr = reinterpret_cast<char*>(out);
                size_t outLeft = sizeof out;
                // Clears the state left by the previous byte, which may have ended in an error.
                iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
                const size_t done = iconv(converter.get(), &inPtr, &inLeft, &outPtr, &outLeft);
                iconv(converter.get(), nullptr, nullptr, &outPtr, &outLeft);  // flush a held base letter (CP1258)
                // The buffer has room for two characters so that a byte yielding more than one is
                // noticed. Only exactly four bytes count: AC 20 00 00 gives 0x20AC.
                const bool one = done != static_cast<size_t>(-1) && sizeof out - outLeft == 4;
                upperHalf_[i] = one ? static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24)) : kReplacement;
            }
        }
    }
    // Undefined bytes stay out of the reverse table, so U+FFFD is never encoded as one of them.
    for (int i = 0; i < 128; ++i)
        if (upperHalf_[i] != kReplacement) reverse_.emplace_back(upperHalf_[i], static_cast<unsigned char>(0x80 + i));
    std::sort(reverse_.begin(), reverse_.end());
}

void CodePage::AppendUtf8(std::string_view bytes, std::string& utf8) const
{
    if (!multiByte_) {
        for (char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) utf8 += c;
            else cadtext::AppendUtf8(upperHalf_[byte - 0x80], utf8);
        }
        return;
    }
    Converter& converter = ThreadConverter(*this, true);
    // Bytes below 0x80 stand alone as ASCII, as AutoCAD reads them: glibc's JOHAB would make a
    // backslash a won sign. Each other character goes through the converter on its own, one or
    // two bytes as its lead byte says.
    for (size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
            ++i;
            continue;
        }
        char* in = const_cast<char*>(bytes.data() + i);
        size_t inLeft = std::min<size_t>(2, bytes.size() - i);
        unsigned char out[4];
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;  // room for one character: the converter stops after it
        if (converter.valid()) {
            iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
            // The result is ignored because an error is normal here. In CP932 the bytes B1 B2 are
            // two characters: the first fills out and the call stops for lack of room, with in
            // moved by one. For 82 A0 it moves by two.
            iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft);
        }
        const size_t used = static_cast<size_t>(in - (bytes.data() + i));
        if (outLeft == 0 && used > 0) {
            cadtext::AppendUtf8(static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24)), utf8);
            i += used;
        } else {
            // A byte sequence the page does not define, or a lead byte cut off at the end.
            cadtext::AppendUtf8(kReplacement, utf8);
            // Skips only one byte, so an ASCII byte after a bad lead byte is still read as itself.
            // Without a valid converter each high byte ends up here.
            ++i;
        }
    }
}

bool CodePage::AppendEncoded(char32_t character, std::string& bytes) const
{
    if (character < 0x80) {
        bytes += static_cast<char>(character);
        return true;
    }
    if (!multiByte_) {
        // Pairing the character with byte 0 finds its first entry, so if two bytes decode to the
        // same character the lower one is written.
        const auto found = std::lower_bound(reverse_.begin(), reverse_.end(), std::make_pair(character, static_cast<unsigned char>(0)));
        if (found == reverse_.end() || found->first != character) return false;
        bytes += static_cast<char>(found->second);
        return true;
    }
    Converter& converter = ThreadConverter(*this, false);
    if (!converter.valid()) return false;
    std::string utf8;
    cadtext::AppendUtf8(character, utf8);
    char* in = utf8.data();
    size_t inLeft = utf8.size();
    // Output is gathered here first, so that bytes stays untouched on each path that returns
    // false.
    char buffer[16];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) return false;
    iconv(converter.get(), nullptr, nullptr, &out, &outLeft);
    const auto length = static_cast<size_t>(out - buffer);
    // A character the page writes as one ASCII byte (JOHAB's won sign as a backslash) would read
    // back as that ASCII character.
    if (length == 0 || (length == 1 && static_cast<unsigned char>(buffer[0]) < 0x80)) return false;
    bytes.append(buffer, length);
    return true;
}

}  // namespace dxf
