// The INI layout over a file's raw bytes: lines, section headers, entries, and the splices that a
// write makes. Everything is an offset or a view into the bytes, so a write can keep every byte it
// does not change, and a huge or garbage file costs no more than one pass over it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadwin {

struct IniLine {
    enum Kind { kBlank, kSection, kEntry, kOther };
    Kind kind = kBlank;
    size_t begin = 0;        // first byte of the line (after the BOM on the first line)
    size_t end = 0;          // end of the content, before "\n" or "\r\n"
    size_t next = 0;         // first byte of the following line
    std::string_view name;   // section name or key, blanks dropped
    std::string_view value;  // entry value, blanks dropped, quotes still on
    size_t valueBegin = 0;   // where the value (or an empty one) sits in the line
    size_t valueEnd = 0;
};

// Walks the lines of an INI text. "\n" ends a line; a "\r" before it belongs to the line end.
class IniLineReader {
public:
    explicit IniLineReader(std::string_view text);
    // From a line start inside the text (after a header, say).
    IniLineReader(std::string_view text, size_t start);
    bool Next(IniLine& line);

private:
    std::string_view text_;
    size_t position_;
};

// Names compare without case (ASCII letters; other bytes exactly).
bool IniNamesEqual(std::string_view a, std::string_view b);
struct IniNameHash {
    size_t operator()(std::string_view name) const;
};
struct IniNameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return IniNamesEqual(a, b); }
};

std::string_view IniTrim(std::string_view text);
// A value in matching single or double quotes loses them.
std::string_view IniUnquote(std::string_view value);

// The first section of a name, with the range of bytes its lines cover.
struct IniSection {
    IniLine header;
    size_t bodyEnd = 0;             // start of the next section header, or the end of the text
    size_t appendAt = 0;            // just after the section's last non-blank line
    bool appendNeedsLineEnd = false;  // that line ends the text without a line end
};

std::optional<IniSection> FindIniSection(std::string_view text, std::string_view name);
std::optional<IniLine> FindIniKey(std::string_view text, const IniSection& section, std::string_view key);
std::vector<std::string_view> ListIniKeys(std::string_view text, const IniSection& section);
// Section names in file order, each name once (its first spelling).
std::vector<std::string_view> ListIniSections(std::string_view text);

// One change of a text: `removed` bytes at `offset` give way to `inserted`.
struct IniSplice {
    size_t offset = 0;
    size_t removed = 0;
    std::string inserted;
};

// The change that sets key=value in section. Every other byte stays.
IniSplice PlanIniSet(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value);
// Nothing to change when the key or section is absent.
std::optional<IniSplice> PlanIniKeyDelete(std::string_view text, std::string_view section, std::string_view key);
std::optional<IniSplice> PlanIniSectionDelete(std::string_view text, std::string_view section);

}  // namespace cadwin
