// The text forms of what the reports show: values of data-list items, group names, and escaping for
// each place a drawing's text goes (JSON, HTML, a line of standard output). Drawing texts are outside
// input: they may hold quotes, markup, line breaks and control characters.
#pragma once

#include "GroupNames.h"

#include "engine/EntityChanges.h"

#include <string>
#include <string_view>

namespace report {

// Broken UTF-8 sequences become U+FFFD, so that every output is valid UTF-8.
std::string ValidUtf8(std::string_view text);
// A JSON string literal, quotes included: the one quoting of a text wherever it goes (the JSON, a
// line of standard output, the HTML report's values). Quote, backslash, line feed, carriage return
// and tab as \" \\ \n \r \t, other control characters and DEL as \u00XX (lower-case hex), every
// other character as its UTF-8, broken UTF-8 as U+FFFD. So a quoted text stays on one line.
std::string JsonString(std::string_view text);
// Text for HTML element content and double-quoted attribute values.
std::string Html(std::string_view text);
// The shortest decimal form that reads back as the same double.
std::string Real(double value);

// "real", "integer", "text", "point", "handle", "bytes" or "none".
const char* KindName(int kind);
// "changed", "added" or "removed".
const char* ChangeName(GroupChange::Kind kind);
// The change's group as "40 radius", named for the type of the part it is in.
std::string GroupLabel(const GroupChange& change);
// "" for the entity's own groups, "VERTEX 3" for its third vertex.
std::string PartLabel(const GroupChange& change);
// A value as the console and the HTML report show it: texts quoted as JSON strings, points as
// (x, y, z), raw bytes as hex digits, cut after the first 32 bytes unless whole.
std::string ValueText(const GroupValue& value, bool whole = false);
// The two values of a change. Raw bytes too long to show whole show from a little before the first
// byte where they differ, saying where that is, so that two values never print alike.
struct ChangedTexts {
    std::string oldText, newText;
};
ChangedTexts ChangeValueTexts(const GroupValue& oldValue, const GroupValue& newValue);

}  // namespace report
