/*
 * Turns values, names and drawing texts into the words that the reports print. JsonString and Html
 * first pass their text through ValidUtf8 and then escape byte by byte, which is sound because the
 * bytes they escape never occur inside a longer UTF-8 sequence. ValueText chooses a form by the
 * value's kind, using Real for coordinates and JsonString for texts; ChangeValueTexts falls back
 * on it unless long raw bytes have to be compared. The functions share no changing state, so they
 * can be called in any order.
 */
#include "ReportText.h"

#include <adslib.h>
#include <standin_os.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace report {

namespace {

// Raw bytes shown: 32 of them, and when two values differ, from 4 before the first that differs.
constexpr size_t kShownHexDigits = 64;
constexpr size_t kBytesBeforeDifference = 4;

}  // namespace

std::string ValidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The loop has no step of its own: NextUtf8Char moves i past what it read.
    for (size_t i = 0; i < text.size();) cadtext::AppendUtf8(cadtext::NextUtf8Char(text, i), out);
    return out;
}

std::string JsonString(std::string_view text)
{
    const std::string valid = ValidUtf8(text);
    std::string out = "\"";
    for (const char c : valid) {
        // char may be signed, and the bytes of non-ASCII characters would then be negative and
        // pass for control characters below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string Html(std::string_view text)
{
    const std::string valid = ValidUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (const char c : valid) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        // A carriage return is replaced as well; only line feed and tab are kept. The three bytes
        // are U+FFFD in UTF-8.
        default:
            // Control characters other than white space are not allowed in HTML text.
            if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) out += "\xEF\xBF\xBD";
            else out += c;
        }
    }
    return out;
}

std::string Real(double value)
{
    // Not-a-number compares false with everything, so it is asked for before the sign. The JSON
    // report's Number recognises these words, so both must change together.
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    if (value == 0) return "0";  // also -0
    // The longest shortest form of a double has 24 characters, so the conversion cannot run out of
    // room.
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    // to_chars writes no closing zero; the length comes from the end it returns.
    return std::string(digits, result.ptr);
}

const char* KindName(int kind)
{
    switch (kind) {
    case RTREAL: return "real";
    case RTSHORT:
    case RTLONG:
    case RTINT64: return "integer";
    case RTSTR: return "text";
    case RT3DPOINT: return "point";
    case RTENAME: return "handle";
    case RTRESBUF: return "bytes";
    default: return "none";
    }
}

const char* ChangeName(GroupChange::Kind kind)
{
    switch (kind) {
    case GroupChange::kAdded: return "added";
    case GroupChange::kRemoved: return "removed";
    default: return "changed";
    }
}

std::string GroupLabel(const GroupChange& change)
{
    return GroupLabel(cadtext::ToUtf8(change.partType), change.groupCode);
}

std::string PartLabel(const GroupChange& change)
{
    if (change.part == 0) return {};
    return cadtext::ToUtf8(change.partType) + " " + std::to_string(change.part);
}

std::string ValueText(const GroupValue& value, bool whole)
{
    switch (value.kind) {
    case RTREAL: return Real(value.coordinates[0]);
    case RT3DPOINT:
        return "(" + Real(value.coordinates[0]) + ", " + Real(value.coordinates[1]) + ", " + Real(value.coordinates[2]) + ")";
    case RTSHORT:
    case RTLONG:
    case RTINT64: return std::to_string(value.integer);
    case RTSTR: return JsonString(cadtext::ToUtf8(value.text));
    case RTENAME: return value.text.empty() ? std::string("no object") : "handle " + cadtext::ToUtf8(value.text);
    case RTRESBUF: {
        // Raw bytes can run to kilobytes: the first 32 show what they hold.
        const std::string hex = cadtext::ToUtf8(value.text);
        // Two digits make a byte: a value of 100 bytes has 200 digits, of which the first 64 are
        // shown, followed by "... (100 bytes)".
        return hex.size() > kShownHexDigits && !whole
                   ? "bytes " + hex.substr(0, kShownHexDigits) + "... (" + std::to_string(hex.size() / 2) + " bytes)"
                   : "bytes " + hex;
    }
    default: return {};
    }
}

ChangedTexts ChangeValueTexts(const GroupValue& oldValue, const GroupValue& newValue)
{
    const std::string oldHex = cadtext::ToUtf8(oldValue.text);
    const std::string newHex = cadtext::ToUtf8(newValue.text);
    // The window is only for two raw values of which at least one is longer than 32 bytes;
    // anything else shows whole in ValueText.
    if (oldValue.kind != RTRESBUF || newValue.kind != RTRESBUF ||
        (oldHex.size() <= kShownHexDigits && newHex.size() <= kShownHexDigits)) {
        return {ValueText(oldValue), ValueText(newValue)};
    }
    size_t differs = 0;  // in bytes
    // Counts the equal bytes at the start. The + 1 asks for both digits of a byte on either side,
    // so if one value is the beginning of the other, the count stops at the shorter one's end.
    while (2 * differs + 1 < oldHex.size() && 2 * differs + 1 < newHex.size() &&
           oldHex.compare(2 * differs, 2, newHex, 2 * differs, 2) == 0) {
        ++differs;
    }
    // Both windows start at the same byte, so they can be read against each other. Two values of
    // 100 bytes that first differ at byte 50 show bytes 46 to 77, with dots on both sides; a
    // difference at byte 3 shows from byte 0.
    const size_t from = differs > kBytesBeforeDifference ? differs - kBytesBeforeDifference : 0;
    auto window = [&](const std::string& hex) {
        const size_t bytes = hex.size() / 2;
        std::string text = std::to_string(bytes) + " bytes, from byte " + std::to_string(from) + ": ";
        if (from > 0) text += "...";
        // substr throws if its start is past the end, hence the min. A shorter value shows what it
        // has left: 10 bytes that begin a 40-byte value show their last 4, from byte 6.
        text += hex.substr(std::min(hex.size(), 2 * from), kShownHexDigits);
        if (2 * from + kShownHexDigits < hex.size()) text += "...";
        return text;
    };
    return {window(oldHex), window(newHex)};
}

}  // namespace report
