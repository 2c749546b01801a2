// Typed reading and writing of tag values. ASCII DXF holds every value as text; binary DXF holds
// numbers as little-endian bytes of the width their group code's kind gives.
#include "dxf/DxfModel.h"

#include "dxf/TagSplitter.h"
#include "dxf/TextCodec.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace dxf {
namespace {

// A width of 0 marks kinds that are not stored as fixed-width numbers. Their values are handled as
// text even in a binary drawing.
bool HoldsBinaryNumber(const Drawing& drawing, ValueKind kind)
{
    return drawing.form == FileForm::Binary && BinaryWidthOf(kind) != 0;
}

// Starts at the last byte, the most significant one: 34 12 gives 0x1234. Missing high bytes count
// as zero, so a negative number of a narrow width is not yet sign-extended. At most 8 bytes fit.
uint64_t LoadLittleEndian(std::string_view bytes)
{
    uint64_t value = 0;
    for (size_t i = bytes.size(); i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

void StoreLittleEndian(uint64_t value, size_t width, std::string& out)
{
    for (size_t i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Needs all 8 bytes of the double; RealValue and IntValue check the size before they call it.
double BinaryReal(std::string_view bytes)
{
    const uint64_t bits = LoadLittleEndian(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The casts to the narrower types restore the sign: FF FF loads as 65535 and becomes -1 as an
// Int16.
int64_t BinaryInt(std::string_view bytes, ValueKind kind)
{
    const uint64_t raw = LoadLittleEndian(bytes);
    switch (kind) {
    case ValueKind::Int16: return static_cast<int16_t>(raw);
    case ValueKind::Int32: return static_cast<int32_t>(raw);
    case ValueKind::Int64: return static_cast<int64_t>(raw);
    default: return static_cast<int64_t>(raw & 0xFF);  // Bool
    }
}

// Numbers in ASCII files carry blanks around them ("     1") and now and then a plus sign.
std::string_view NumberText(std::string_view bytes)
{
    std::string_view text = TrimBlanks(bytes);
    // from_chars takes a minus sign but no plus, hence the plus is dropped. "+-5" keeps its plus
    // so that it is still refused and not read as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}

// Plain decimals ("-12.5", "0.0") as most writers write coordinates: their digits as an integer of
// at most 2^53 divided by a power of ten up to 1e22 are two exact doubles, so the one division
// rounds as the full conversion does, at a fraction of its cost.
bool ParsePlainDecimal(std::string_view text, double& value)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    uint64_t digits = 0;
    int count = 0, fraction = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++count > 19) return false;
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
        if (fraction >= 0) ++fraction;
    }
    if (count == 0 || digits > (uint64_t(1) << 53) || fraction > 22) return false;
    value = static_cast<double>(digits) / kPowers[fraction < 0 ? 0 : fraction];
    if (negative) value = -value;
    return true;
}

template <typename T>
bool ParseWhole(std::string_view text, T& value, int base = 10)
{
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>) {
        if (ParsePlainDecimal(text, value)) return true;
        result = std::from_chars(text.data(), end, value);
    }
    else result = std::from_chars(text.data(), end, value, base);
    return result.ec == std::errc() && result.ptr == end;
}

// Callers that do not care about failure pass null.
void SetOk(bool* ok, bool value)
{
    if (ok) *ok = value;
}

// Appends the bytes to the drawing's pool and returns a tag that points at them by offset. The
// offset must be taken before the append. The tag is not added to drawing.tags; that is left to
// the caller.
Tag PoolTag(Drawing& drawing, int code, std::string_view bytes)
{
    Tag tag;
    tag.code = static_cast<int16_t>(code);
    tag.inPool = 1;
    tag.offset = static_cast<uint32_t>(drawing.pool.size());
    tag.length = static_cast<uint32_t>(bytes.size());
    drawing.pool.append(bytes);
    return tag;
}

// The shortest text that reads back as the same double, in the form AutoCAD writes: always a
// decimal point ("100.0", "1.5E-07").
std::string FormatReal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Infinities and NaN come out as words, which must not get a decimal point or a changed
    // letter.
    if (!std::isfinite(value)) return text;
    const size_t exponent = text.find('e');
    const std::string_view mantissa = std::string_view(text).substr(0, exponent);
    // The point belongs before the exponent: 100000 is first written as "1e+05", then becomes
    // "1.0e+05" and finally "1.0E+05".
    if (mantissa.find('.') == std::string_view::npos) text.insert(mantissa.size(), ".0");
    // Searched again because the insertion moves the exponent two places to the right.
    const size_t e = text.find('e');
    if (e != std::string::npos) text[e] = 'E';
    return text;
}

// Pads on the left, so 7 at width 6 becomes five blanks and a 7. A longer number is never cut, and
// width 0 means no padding.
std::string FormatInt(int64_t value, size_t width)
{
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

size_t AsciiIntWidth(const Drawing& drawing, ValueKind kind)
{
    if (!drawing.paddedInts) return 0;
    if (kind == ValueKind::Int16 || kind == ValueKind::Bool) return 6;
    if (kind == ValueKind::Int32) return 9;
    return 0;
}

std::string HexText(uint64_t value)
{
    // A 64-bit value has at most 16 hex digits; the text is built from the end pointer, so no
    // terminator is needed.
    char buffer[17];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Reads integer kinds as well, converted to double. On failure it returns 0, so only ok tells a
// bad value from a real zero.
double RealValue(const Drawing& drawing, const Tag& tag, bool* ok)
{
    const std::string_view bytes = drawing.Bytes(tag);
    const ValueKind kind = KindOfGroupCode(tag.code);
    if (HoldsBinaryNumber(drawing, kind)) {
        // A value of the wrong size is refused before loading, since the loaders do not check the
        // size themselves.
        const bool fits = bytes.size() == BinaryWidthOf(kind);
        SetOk(ok, fits);
        if (!fits) return 0;
        return kind == ValueKind::Real ? BinaryReal(bytes) : static_cast<double>(BinaryInt(bytes, kind));
    }
    double value = 0;
    const bool parsed = ParseWhole(NumberText(bytes), value);
    SetOk(ok, parsed);
    return parsed ? value : 0;
}

int64_t IntValue(const Drawing& drawing, const Tag& tag, bool* ok)
{
    const std::string_view bytes = drawing.Bytes(tag);
    const ValueKind kind = KindOfGroupCode(tag.code);
    if (HoldsBinaryNumber(drawing, kind)) {
        bool fits = bytes.size() == BinaryWidthOf(kind);
        int64_t value = 0;
        if (fits && kind == ValueKind::Real) {
            const double real = BinaryReal(bytes);
            // The range is checked before the cast, because converting a double outside the
            // int64_t range is undefined. The limit lies just below 2^63, about 9.22e18. The cast
            // drops the fraction, so -2.7 gives -2.
            fits = std::isfinite(real) && std::fabs(real) < 9.2e18;
            value = fits ? static_cast<int64_t>(real) : 0;
        } else if (fits) {
            value = BinaryInt(bytes, kind);
        }
        SetOk(ok, fits);
        return value;
    }
    int64_t value = 0;
    // ASCII text must be a whole integer here: "2.0" stops at the point, so it reports failure and
    // gives 0.
    const bool parsed = ParseWhole(NumberText(bytes), value);
    SetOk(ok, parsed);
    return parsed ? value : 0;
}

// Handles are hex text in both file forms, so there is no binary branch: "1F" gives 31.
uint64_t HandleValue(const Drawing& drawing, const Tag& tag, bool* ok)
{
    const std::string_view text = TrimBlanks(drawing.Bytes(tag));
    if (text.empty()) {
        SetOk(ok, true);  // an empty handle is "no handle", as some writers leave it
        return 0;
    }
    uint64_t value = 0;
    const bool parsed = ParseWhole(text, value, 16);
    SetOk(ok, parsed);
    return parsed ? value : 0;
}

std::string TextValue(const Drawing& drawing, const Tag& tag)
{
    return DecodeText(drawing.Bytes(tag), drawing.encoding, drawing.form);
}

std::string BinaryValue(const Drawing& drawing, const Tag& tag)
{
    const std::string_view bytes = drawing.Bytes(tag);
    // Binary drawings hold the chunk as raw bytes; only the ASCII form needs the hex decoding
    // below.
    if (drawing.form == FileForm::Binary) return std::string(bytes);
    const std::string_view hex = TrimBlanks(bytes);
    std::string out;
    out.reserve(hex.size() / 2);
    // Takes two digits per byte; a single digit left at the end is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) break;  // the bytes up to a fault
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

// Picks the stored form by the group code's kind, not by the type of the argument, so that
// RealValue finds the width it expects. An integer code in a binary drawing therefore gets an
// integer.
Tag MakeRealTag(Drawing& drawing, int code, double value)
{
    const ValueKind kind = KindOfGroupCode(code);
    if (!HoldsBinaryNumber(drawing, kind)) return PoolTag(drawing, code, FormatReal(value));
    std::string bytes;
    if (kind == ValueKind::Real) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        StoreLittleEndian(bits, 8, bytes);
    } else {
        // Keeps the cast to int64_t within its range; infinities and NaN become 0, and a fraction
        // is cut off, so 2.9 is stored as 2.
        const double clamped = std::isfinite(value) ? std::fmax(-9.2e18, std::fmin(9.2e18, value)) : 0;
        StoreLittleEndian(static_cast<uint64_t>(static_cast<int64_t>(clamped)), BinaryWidthOf(kind), bytes);
    }
    return PoolTag(drawing, code, bytes);
}

Tag MakeIntTag(Drawing& drawing, int code, int64_t value)
{
    const ValueKind kind = KindOfGroupCode(code);
    if (!HoldsBinaryNumber(drawing, kind)) return PoolTag(drawing, code, FormatInt(value, AsciiIntWidth(drawing, kind)));
    std::string bytes;
    // A real-valued code in a binary drawing needs the 8 bytes of a double, so the integer is
    // converted first and not stored as it is.
    if (kind == ValueKind::Real) {
        const double real = static_cast<double>(value);
        uint64_t bits;
        std::memcpy(&bits, &real, sizeof bits);
        StoreLittleEndian(bits, 8, bytes);
    } else {
        StoreLittleEndian(static_cast<uint64_t>(value), BinaryWidthOf(kind), bytes);
    }
    return PoolTag(drawing, code, bytes);
}

// Handle 0 is written as "0", not as an empty text; HandleValue reads both as 0.
Tag MakeHandleTag(Drawing& drawing, int code, uint64_t handle) { return PoolTag(drawing, code, HexText(handle)); }

Tag MakeTextTag(Drawing& drawing, int code, std::string_view utf8)
{
    return PoolTag(drawing, code, EncodeText(utf8, drawing.encoding, drawing.form));
}

Tag MakeBinaryTag(Drawing& drawing, int code, std::string_view bytes)
{
    if (drawing.form == FileForm::Binary) return PoolTag(drawing, code, bytes.substr(0, 255));
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // The cast to unsigned matters where char is signed: a byte such as AF would otherwise
        // give a negative index. It is written as "AF", high digit first, the order BinaryValue
        // reads.
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 0xF];
    }
    return PoolTag(drawing, code, hex);
}

}  // namespace dxf
