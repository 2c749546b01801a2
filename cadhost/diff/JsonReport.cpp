/*
 * Builds the report as one string, appended from top to bottom. JsonReport writes the head, the
 * counts and the warnings, then one object per difference; for a modified one it calls Change for
 * each listed group, which calls Value for the old and new sides, which in turn calls Number for
 * coordinates. Texts taken from the list go through JsonString, which brings its own quotes, so
 * none are written around its calls. Commas and line breaks are placed by hand: whoever adds a
 * member must give it its separator.
 */
#include "JsonReport.h"

#include "ReportText.h"

#include <adslib.h>

namespace {

using report::JsonString;

std::string Bool(bool value)
{
    return value ? "true" : "false";
}

// Numbers that JSON cannot hold (not a number, infinities) go as strings.
std::string Number(double value)
{
    // Real spells values that are not finite with exactly these three words, so this test depends
    // on its spelling: 0.5 goes out bare, infinity as the string "inf".
    const std::string text = report::Real(value);
    return text == "nan" || text == "inf" || text == "-inf" ? JsonString(text) : text;
}

std::string Value(const GroupValue& value)
{
    // The object stays open until the return, so a kind without a case below still gives valid
    // JSON: {"kind": "none"} and no value.
    std::string out = "{\"kind\": " + JsonString(report::KindName(value.kind));
    switch (value.kind) {
    case RTREAL: out += ", \"value\": " + Number(value.coordinates[0]); break;
    case RT3DPOINT:
        out += ", \"value\": [" + Number(value.coordinates[0]) + ", " + Number(value.coordinates[1]) + ", " +
               Number(value.coordinates[2]) + "]";
        break;
    case RTSHORT:
    case RTLONG:
    case RTINT64: out += ", \"value\": " + std::to_string(value.integer); break;
    case RTSTR:
    // Raw bytes are held in text as hex digits and go out at full length, unlike in ValueText,
    // which cuts them.
    case RTRESBUF: out += ", \"value\": " + JsonString(cadtext::ToUtf8(value.text)); break;
    case RTENAME:
        // An empty handle means that the group points to no object, which is null here and not an
        // empty string.
        out += ", \"value\": " + (value.text.empty() ? std::string("null") : JsonString(cadtext::ToUtf8(value.text)));
        break;
    default: break;
    }
    return out + "}";
}

std::string Change(const GroupChange& change)
{
    std::string out = "{\"part\": " + std::to_string(change.part) +
                      ", \"partType\": " + JsonString(cadtext::ToUtf8(change.partType)) +
                      ", \"code\": " + std::to_string(change.groupCode);
    // The name is looked up by the group code alone, without the part's type; a code that has no
    // common name gives null.
    const std::string name = report::CommonGroupName(change.groupCode);
    out += ", \"name\": " + (name.empty() ? std::string("null") : JsonString(name));
    out += ", \"change\": " + JsonString(report::ChangeName(change.kind));
    // An added group has no old side and a removed one no new side; that key is then left out
    // altogether, not set to null. A changed group has both.
    if (change.kind != GroupChange::kAdded) out += ", \"old\": " + Value(change.oldValue);
    if (change.kind != GroupChange::kRemoved) out += ", \"new\": " + Value(change.newValue);
    return out + "}";
}

}  // namespace

std::string JsonReport(const DifferenceList& list)
{
    std::string out = "{\n";
    out += "  \"format\": \"dwgdelta-diff\",\n";
    out += "  \"version\": " + std::to_string(kJsonReportVersion) + ",\n";
    out += "  \"old\": {\"path\": " + JsonString(list.oldDrawing) + "},\n";
    out += "  \"new\": {\"path\": " + JsonString(list.newDrawing) + "},\n";
    out += "  \"resultFolder\": " + (list.resultFolder.empty() ? std::string("null") : JsonString(list.resultFolder)) + ",\n";
    out += "  \"ignore\": {\"LAYER\": " + Bool(list.ignore.layer) + ", \"TEXTHEIGHT\": " + Bool(list.ignore.textHeight) +
           ", \"ZAXIS\": " + Bool(list.ignore.zAxis) + ", \"COLOR\": " + Bool(list.ignore.colour) +
           ", \"LINETYPE\": " + Bool(list.ignore.linetype) + "},\n";
    // No type filter is written as null, never as an empty array.
    std::string types = "null";
    if (!list.types.empty()) {
        types = "[";
        // The text is just "[" (size 1) before the first type, so only later ones get a comma:
        // LINE and ARC give ["LINE", "ARC"].
        for (const std::string& type : list.types) types += (types.size() > 1 ? ", " : "") + JsonString(type);
        types += "]";
    }
    out += "  \"types\": " + types + ",\n";
    out += "  \"counts\": {\"DIFF\": " + std::to_string(list.modified) + ", \"DELETE\": " + std::to_string(list.deleted) +
           ", \"ADD\": " + std::to_string(list.added) + "},\n";
    out += "  \"warnings\": [";
    for (size_t i = 0; i < list.warnings.size(); ++i) {
        const LossWarning& warning = list.warnings[i];
        out += (i ? ",\n" : "\n") + std::string("    {\"drawing\": ") + JsonString(warning.drawing) +
               ", \"path\": " + JsonString(warning.path) + ", \"type\": " + JsonString(warning.type) +
               ", \"read\": " + std::to_string(warning.read) + ", \"carried\": " + std::to_string(warning.carried) +
               ", \"message\": " + JsonString(warning.text) + "}";
    }
    // Without warnings the bracket closes on the line it was opened on, giving "[]".
    out += list.warnings.empty() ? "],\n" : "\n  ],\n";
    out += "  \"entries\": [";
    bool firstEntry = true;
    for (const Difference& difference : list.differences) {
        out += firstEntry ? "\n" : ",\n";
        firstEntry = false;
        out += "    {\"handle\": " + JsonString(difference.handle) + ", \"type\": " + JsonString(difference.type) +
               ", \"status\": " + JsonString(difference.status);
        // Only modified entries carry pairing and changes; the others end after their status.
        if (difference.status == "DIFF") {
            if (!difference.pairedBy.empty()) {
                out += ", \"paired_by\": " + JsonString(difference.pairedBy) + ", \"new_handle\": " + JsonString(difference.newHandle);
            }
            // Null says that the changes were not listed, while an empty array says that they were
            // and there were none. A reader needs the two kept apart.
            if (!difference.changesListed) {
                out += ", \"changes\": null";
            } else {
                out += ", \"changes\": [";
                bool firstChange = true;
                for (const GroupChange& change : difference.changes) {
                    out += firstChange ? "\n      " : ",\n      ";
                    firstChange = false;
                    out += Change(change);
                }
                out += firstChange ? "]" : "\n    ]";
            }
        }
        out += "}";
    }
    out += firstEntry ? "]\n" : "\n  ]\n";
    return out + "}\n";
}
