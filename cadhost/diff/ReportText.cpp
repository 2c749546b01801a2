#include "ReportText.h"

#include <adslib.h>
#include <standin_os.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace report {

std::string ValidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) cadtext::AppendUtf8(cadtext::NextUtf8Char(text, i), out);
    return out;
}

std::string JsonString(std::string_view text)
{
    const std::string valid = ValidUtf8(text);
    std::string out = "\"";
    for (const char c : valid) {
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
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    if (value == 0) return "0";  // also -0
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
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

std::string GroupName(int code)
{
    switch (code) {
    case -3: return "extended data";
    case 0: return "type";
    case 1: return "text";
    case 5: return "handle";
    case 6: return "linetype";
    case 7: return "text style";
    case 8: return "layer";
    case 39: return "thickness";
    case 48: return "linetype scale";
    case 60: return "visibility";
    case 62: return "colour";
    case 210: return "extrusion";
    case 370: return "lineweight";
    case 420: return "true colour";
    case 440: return "transparency";
    case 1001: return "application";
    default: break;
    }
    if (code >= 10 && code <= 18) return "point";
    return {};
}

std::string GroupLabel(int code)
{
    const std::string name = GroupName(code);
    return name.empty() ? std::to_string(code) : std::to_string(code) + " " + name;
}

std::string PartLabel(const GroupChange& change)
{
    if (change.part == 0) return {};
    return cadtext::ToUtf8(change.partType) + " " + std::to_string(change.part);
}

std::string ValueText(const GroupValue& value)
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
        // Raw bytes can run to kilobytes: the first 32 show what changed.
        const std::string hex = cadtext::ToUtf8(value.text);
        return hex.size() > 64 ? "bytes " + hex.substr(0, 64) + "... (" + std::to_string(hex.size() / 2) + " bytes)"
                               : "bytes " + hex;
    }
    default: return {};
    }
}

}  // namespace report
