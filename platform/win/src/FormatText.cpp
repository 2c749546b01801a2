// printf for the platform's layers, with the host platform's meaning of the conversions in both
// releases: %s and %c take TCHAR texts and characters, %S and %C the other width (%hs and %ls name
// it outright), %I64d a 64-bit number. The C library here reads %s by the width of the format, so
// texts are copied here, a width counting TCHARs; numbers go through the C library.
#include <FormatText.h>

#include "standin_os.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// Elements are wchar_t in the CAD_UNICODE release and char in the other, so the helpers below that
// move between widths have one branch for each.
typedef std::basic_string<TCHAR> Text;

void AppendNarrow(Text& out, const char* narrow)
{
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended when TCHAR is
    // wide: 0xE9 becomes 0x00E9.
    for (; *narrow; ++narrow) out += static_cast<TCHAR>(static_cast<unsigned char>(*narrow));
}

// The C library's text of one number, as long as it is (a wide field, many digits), within reason.
template <typename Value>
void AppendPrinted(Text& out, const std::string& format, Value value)
{
    // Longer results are cut: "%2000000d" yields 1048576 characters.
    constexpr size_t kLongest = 1 << 20;
    char buffer[256];
    // snprintf returns the length the whole text needs, not what it wrote. 255 characters still
    // fit beside the terminator; from 256 on the text is printed again into a buffer of the right
    // size. The type of value must match the conversion that ends the format.
    const int length = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    if (length < 0) return;
    if (static_cast<size_t>(length) < sizeof buffer) {
        AppendNarrow(out, buffer);
        return;
    }
    std::string longer(std::min(static_cast<size_t>(length), kLongest) + 1, '\0');
    std::snprintf(longer.data(), longer.size(), format.c_str(), value);
    AppendNarrow(out, longer.c_str());
}

// Converts a text of the width this release does not use, the narrow side being UTF-8. The pointer
// must not be null; FormatText puts "(null)" in its place before coming here.
Text OtherWidth(const void* text)
{
#ifdef CAD_UNICODE
    return cadtext::WideFromUtf8(static_cast<const char*>(text));
#else
    return cadtext::Utf8FromWide(static_cast<const wchar_t*>(text));
#endif
}

Text CharacterText(unsigned code, bool otherWidth)
{
#ifdef CAD_UNICODE
    // A single byte is widened as it is, not decoded as UTF-8.
    if (otherWidth) return Text(1, static_cast<wchar_t>(static_cast<unsigned char>(code)));
    return Text(1, static_cast<wchar_t>(code));
#else
    if (otherWidth) {
        // One wide character can need several UTF-8 bytes, which is why the result is a text and
        // not one TCHAR.
        const wchar_t wide[2] = {static_cast<wchar_t>(code), 0};
        return cadtext::Utf8FromWide(wide);
    }
    return Text(1, static_cast<char>(code));
#endif
}

// The precision cuts first and the width pads what is left: "%5.2s" with "abcd" gives three spaces
// and "ab". A negative precision means no cut, and a width of zero or less means no padding. The
// padding is spaces even when the format has the 0 flag.
void AppendPadded(Text& out, const Text& text, bool leftAlign, int width, int precision)
{
    Text body = precision >= 0 && static_cast<size_t>(precision) < text.size() ? text.substr(0, static_cast<size_t>(precision)) : text;
    const size_t padding = width > 0 && static_cast<size_t>(width) > body.size() ? static_cast<size_t>(width) - body.size() : 0;
    if (!leftAlign) out.append(padding, ' ');
    out += body;
    if (leftAlign) out.append(padding, ' ');
}

}  // namespace

namespace cadposix {

// Walks the format once, copying plain characters and rebuilding each number's conversion as a
// narrow format for the C library. Arguments are taken in the order width, precision, value, and
// their types must match the format. The caller's va_list is indeterminate afterwards and fit only
// for va_end.
std::basic_string<TCHAR> FormatText(const TCHAR* format, va_list arguments)
{
    Text out;
    if (!format) return out;
    for (const TCHAR* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // Remembers the percent sign, so that the default case can copy the whole sequence as
        // written.
        const TCHAR* start = p++;
        if (*p == '%') {
            out += '%';
            continue;
        }
        // Collects flags, width and precision for numbers; leftAlign, width and precision hold the
        // same for texts and characters, which never reach snprintf.
        std::string narrowFormat = "%";
        bool leftAlign = false;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') {
            leftAlign = leftAlign || *p == '-';
            narrowFormat += static_cast<char>(*p++);
        }
        int width = -1;
        if (*p == '*') {
            width = va_arg(arguments, int);
            // A negative width argument means left alignment: "%*d" with -8 is rebuilt as
            // "%-8lld". The minus has to go in before the digits.
            if (width < 0) {
                leftAlign = true;
                narrowFormat += '-';
                width = -width;
            }
            ++p;
        } else if (*p >= '0' && *p <= '9') {
            width = 0;
            while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        }
        if (width >= 0) narrowFormat += std::to_string(width);
        int precision = -1;
        if (*p == '.') {
            ++p;
            // A dot without digits means precision 0, so "%.s" prints nothing of its text.
            precision = 0;
            if (*p == '*') {
                precision = va_arg(arguments, int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
            }
            // A negative precision from an argument counts as none given.
            if (precision >= 0) narrowFormat += "." + std::to_string(precision);
        }
        enum class Size { Int, Char, Short, Long, LongLong, SizeT, IntMax, PtrDiff, LongDouble } size = Size::Int;
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            size = Size::LongLong;
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            // The size stays Int, so the value is fetched as a plain int.
            p += 3;
        } else if (*p == 'I') {
            size = Size::SizeT;
            ++p;
        } else if (p[0] == 'h' && p[1] == 'h') {
            size = Size::Char;
            p += 2;
        } else if (*p == 'h') {
            size = Size::Short;
            ++p;
        } else if (p[0] == 'l' && p[1] == 'l') {
            size = Size::LongLong;
            p += 2;
        } else if (*p == 'l') {
            size = Size::Long;
            ++p;
        } else if (*p == 'z') {
            size = Size::SizeT;
            ++p;
        } else if (*p == 'j') {
            size = Size::IntMax;
            ++p;
        } else if (*p == 't') {
            size = Size::PtrDiff;
            ++p;
        } else if (*p == 'L') {
            size = Size::LongDouble;
            ++p;
        }
        // Zero when the format ends inside a conversion, as in "50%".
        const TCHAR conversion = *p;
        switch (conversion) {
        case 'd':
        case 'i': {
            long long value = 0;
            switch (size) {
            // Variable arguments promote char and short to int, so they are fetched as int and
            // then narrowed: "%hhd" with 300 prints 44.
            case Size::Char: value = static_cast<signed char>(va_arg(arguments, int)); break;
            case Size::Short: value = static_cast<short>(va_arg(arguments, int)); break;
            case Size::Long: value = va_arg(arguments, long); break;
            case Size::LongLong: value = va_arg(arguments, long long); break;
            case Size::SizeT: value = va_arg(arguments, ptrdiff_t); break;
            case Size::IntMax: value = va_arg(arguments, intmax_t); break;
            case Size::PtrDiff: value = va_arg(arguments, ptrdiff_t); break;
            default: value = va_arg(arguments, int); break;
            }
            // Every size has been widened to long long by now, so one length modifier serves them
            // all.
            AppendPrinted(out, narrowFormat + "lld", value);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            unsigned long long value = 0;
            switch (size) {
            case Size::Char: value = static_cast<unsigned char>(va_arg(arguments, unsigned)); break;
            // Narrowing before widening keeps the promoted upper bits out: -1 with "%hx" prints
            // ffff.
            case Size::Short: value = static_cast<unsigned short>(va_arg(arguments, unsigned)); break;
            case Size::Long: value = va_arg(arguments, unsigned long); break;
            case Size::LongLong: value = va_arg(arguments, unsigned long long); break;
            case Size::SizeT: value = va_arg(arguments, size_t); break;
            case Size::IntMax: value = va_arg(arguments, uintmax_t); break;
            case Size::PtrDiff: value = va_arg(arguments, size_t); break;
            default: value = va_arg(arguments, unsigned); break;
            }
            AppendPrinted(out, narrowFormat + "ll" + static_cast<char>(conversion), value);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            // Only L changes the type fetched, since a float arrives as a double.
            const std::string full = narrowFormat + (size == Size::LongDouble ? "L" : "") + static_cast<char>(conversion);
            if (size == Size::LongDouble) {
                AppendPrinted(out, full, va_arg(arguments, long double));
            } else {
                AppendPrinted(out, full, va_arg(arguments, double));
            }
            break;
        }
        case 'p':
            AppendPrinted(out, narrowFormat + "p", va_arg(arguments, void*));
            break;
        case 'c':
        case 'C': {
            // With an 'l' or 'h' the width is named outright, whatever the release.
#ifdef CAD_UNICODE
            const bool other = conversion == 'C' ? size != Size::Long : size == Size::Short;
#else
            const bool other = conversion == 'C' ? size != Size::Short : size == Size::Long;
#endif
            // A precision in the format has no effect on a character.
            AppendPadded(out, CharacterText(static_cast<unsigned>(va_arg(arguments, int)), other), leftAlign, width, -1);
            break;
        }
        case 's':
        case 'S': {
#ifdef CAD_UNICODE
            // Here %s, %ls and %lS take wide texts; %hs, %S and %hS take narrow ones.
            const bool other = conversion == 'S' ? size != Size::Long : size == Size::Short;
#else
            // Here %s, %hs and %hS take narrow texts; %ls, %S and %lS take wide ones.
            const bool other = conversion == 'S' ? size != Size::Short : size == Size::Long;
#endif
            const void* text = va_arg(arguments, const void*);
            // Null is tested before either conversion reads the pointer. Its replacement is still
            // cut and padded: "%.3s" gives "(nu".
            Text value = !text ? Text(_T("(null)")) : other ? OtherWidth(text) : Text(static_cast<const TCHAR*>(text));
            AppendPadded(out, value, leftAlign, width, precision);
            break;
        }
        // The pointer is still taken from the arguments, so that later conversions read their own.
        case 'n':
            // Writing through a pointer from a format is a hole, not a feature: skipped.
            (void)va_arg(arguments, void*);
            break;
        default:
            // Not a conversion: shown as written, so a stray percent sign stays visible.
            out.append(start, p + (conversion ? 1 : 0));
            // p stands on the terminator here, and the loop's step would carry it past the end.
            if (!conversion) return out;
            break;
        }
        if (!conversion) break;
    }
    return out;
}

}  // namespace cadposix
