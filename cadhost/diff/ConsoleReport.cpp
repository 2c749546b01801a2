/*
 * Builds the text the program prints on standard output, as strings only; the caller does the
 * writing. ConsoleReport puts the counts first, then the warnings, then an entry line per
 * difference in list order, with change lines under the modified ones. BriefReport reduces the
 * same list to a single sentence. Neither changes the list or keeps state between calls.
 */
#include "ConsoleReport.h"

#include "ReportText.h"

#include <cstdio>

namespace {

std::string EntryLine(const Difference& difference)
{
    // As the plug-in prints its rows; the texts come from the result file and are quoted when they
    // could break the line.
    char line[64];
    const std::string handle = difference.handle.find_first_of(" \t\r\n\"\\") == std::string::npos
                                   ? difference.handle : report::JsonString(difference.handle);
    // Pads status to 6 and handle to 8, so DIFF with handle 2A puts the type at column 19; a
    // longer handle pushes it right.
    std::snprintf(line, sizeof line, "  %-6s %-8s ", difference.status.c_str(), handle.c_str());
    std::string text = line + report::ValidUtf8(difference.type);
    // A counterpart found by geometry has a handle of its own in the new drawing.
    if (difference.pairedBy == "geometry") text += " (new " + report::JsonString(difference.newHandle) + ", paired by geometry)";
    return text + "\n";
}

std::string ChangeLine(const GroupChange& change)
{
    // Eleven spaces set the text at column 12, two past where EntryLine starts the handle.
    std::string line = "           ";
    const std::string part = report::PartLabel(change);
    if (!part.empty()) line += part + ": ";
    const std::string group = report::GroupLabel(change);
    switch (change.kind) {
    case GroupChange::kChanged: {
        const report::ChangedTexts values = report::ChangeValueTexts(change.oldValue, change.newValue);
        line += group + ": " + values.oldText + " -> " + values.newText;
        break;
    }
    case GroupChange::kAdded: {
        const std::string value = report::ValueText(change.newValue);
        // An empty value text drops the colon too, leaving just the sign and the group.
        line += "+ " + group + (value.empty() ? "" : ": " + value);
        break;
    }
    case GroupChange::kRemoved: {
        const std::string value = report::ValueText(change.oldValue);
        line += "- " + group + (value.empty() ? "" : ": " + value);
        break;
    }
    }
    return line + "\n";
}

}  // namespace

std::string ConsoleReport(const DifferenceList& list)
{
    std::string out = std::to_string(list.modified) + " modified, " + std::to_string(list.deleted) + " deleted, " +
           std::to_string(list.added) + " added.\n";
    for (const LossWarning& warning : list.warnings) out += "Warning: " + report::ValidUtf8(warning.text) + ".\n";
    for (const Difference& difference : list.differences) {
        out += EntryLine(difference);
        // Other statuses end with their entry line.
        if (difference.status != "DIFF") continue;
        // Distinct from an empty change list, which prints nothing under the entry.
        if (!difference.changesListed) {
            out += "           (what changed could not be listed)\n";
            continue;
        }
        for (const GroupChange& change : difference.changes) out += ChangeLine(change);
    }
    return out;
}

std::string BriefReport(const DifferenceList& list, const std::string& oldName, const std::string& newName)
{
    // The warnings play no part here: with no differences the result is empty even if entities
    // went unread, and main reports those through its exit status.
    if (!list.any()) return {};
    return "Drawings " + report::ValidUtf8(oldName) + " and " + report::ValidUtf8(newName) + " differ\n";
}
