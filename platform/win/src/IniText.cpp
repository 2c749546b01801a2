/*
 * Splits raw INI bytes into classified lines and plans each write as one splice.
 * IniLineReader::Next finds a line's bounds and has Classify fill in its kind, name and value;
 * searches and listings run on that reader. A plan finds the section, then the key within its
 * body, and turns their offsets into an IniSplice. The offsets count from the start of the text
 * passed in, BOM included, so a splice fits that same text and no later state of it.
 */
#include "IniText.h"

#include <unordered_set>

namespace cadwin {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    // "\r" counts as blank, so one that is not part of a line end is still trimmed from the edges
    // of names and values.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

char FoldCase(char c)
{
    // Both IniNamesEqual and IniNameHash fold through here; if they folded differently, equal
    // names could land in different hash buckets.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where the text's lines start: a UTF-8 BOM is no part of the first line.
size_t FirstLineStart(std::string_view text)
{
    return text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
}

// Needs begin and end already set, and leaves them and next alone.
void Classify(std::string_view text, IniLine& line)
{
    size_t start = line.begin;
    while (start < line.end && IsBlank(text[start])) ++start;
    std::string_view content = text.substr(start, line.end - start);
    line.name = {};
    line.value = {};
    // Callers reuse one IniLine, so a line without a value gets an empty range here instead of the
    // previous line's.
    line.valueBegin = line.valueEnd = line.end;
    if (content.empty()) {
        line.kind = IniLine::kBlank;
        return;
    }
    if (content.front() == '[') {
        // The last "]" closes the name and what follows it is ignored: "[a]b] c" names "a]b".
        size_t close = content.rfind(']');
        // An unclosed "[" is no entry even with "=" in it: "[a=1" is kOther and does not end the
        // section it stands in.
        if (close == std::string_view::npos) {
            line.kind = IniLine::kOther;
            return;
        }
        line.kind = IniLine::kSection;
        line.name = IniTrim(content.substr(1, close - 1));
        return;
    }
    // Comments are neither found nor listed.
    size_t equals = content.front() == ';' ? std::string_view::npos : content.find('=');
    if (equals == std::string_view::npos) {
        line.kind = IniLine::kOther;
        return;
    }
    line.kind = IniLine::kEntry;
    line.name = IniTrim(content.substr(0, equals));
    // In " k = v " start is 1 and equals is 2, so the scan begins at 4 and the value covers 5 to
    // 6. For a value of blanks alone, both ends meet at line.end.
    size_t valueBegin = start + equals + 1;
    while (valueBegin < line.end && IsBlank(text[valueBegin])) ++valueBegin;
    size_t valueEnd = line.end;
    while (valueEnd > valueBegin && IsBlank(text[valueEnd - 1])) --valueEnd;
    line.valueBegin = valueBegin;
    line.valueEnd = valueEnd;
    line.value = text.substr(valueBegin, valueEnd - valueBegin);
}

bool HasLineEnd(const IniLine& line)
{
    return line.next > line.end;
}

// The file's own line end, taken from its first line; new files get the platform's.
std::string_view LineEndOf(std::string_view text)
{
    size_t newline = text.find('\n');
    if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') return "\r\n";
    return "\n";
}

// The visitor returns false to stop. Cutting the text at bodyEnd but not at its front keeps the
// offsets valid for the whole text.
template <typename Visit>
void ForEachKeyLine(std::string_view text, const IniSection& section, Visit visit)
{
    IniLineReader reader(text.substr(0, section.bodyEnd), section.header.next);
    IniLine line;
    while (reader.Next(line)) {
        if (line.kind == IniLine::kEntry && !visit(line)) return;
    }
}

}  // namespace

IniLineReader::IniLineReader(std::string_view text) : text_(text), position_(FirstLineStart(text)) {}

IniLineReader::IniLineReader(std::string_view text, size_t start) : text_(text), position_(start) {}

bool IniLineReader::Next(IniLine& line)
{
    // A text that ends in "\n" gives no extra empty line after it, and an empty text gives none at
    // all.
    if (position_ >= text_.size()) return false;
    line.begin = position_;
    size_t newline = text_.find('\n', position_);
    if (newline == std::string_view::npos) {
        line.end = line.next = text_.size();
    } else {
        line.end = newline;
        line.next = newline + 1;
        // "a\r\n" at 0 gives end 1 and next 3. The check against begin keeps an empty first line
        // from reading before the text.
        if (line.end > line.begin && text_[line.end - 1] == '\r') --line.end;
    }
    position_ = line.next;
    Classify(text_, line);
    return true;
}

bool IniNamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

size_t IniNameHash::operator()(std::string_view name) const
{
    size_t hash = 14695981039346656037ull;
    for (char c : name) {
        // Without the unsigned cast, bytes above 0x7F could sign-extend and change the high bits
        // of the hash.
        hash ^= static_cast<unsigned char>(FoldCase(c));
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string_view IniTrim(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string_view IniUnquote(std::string_view value)
{
    // A lone quote is its own front and back, so the length check leaves it as it is. One pair
    // goes at most.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::optional<IniSection> FindIniSection(std::string_view text, std::string_view name)
{
    IniLineReader reader(text);
    IniLine line;
    std::optional<IniSection> found;
    while (reader.Next(line)) {
        if (!found) {
            if (line.kind == IniLine::kSection && IniNamesEqual(line.name, name)) {
                found.emplace();
                found->header = line;
                // Starting just after the header gives a section with no other lines a place for
                // its first key.
                found->appendAt = line.next;
                found->appendNeedsLineEnd = !HasLineEnd(line);
            }
            continue;
        }
        if (line.kind == IniLine::kSection) {
            found->bodyEnd = line.begin;
            return found;
        }
        // Blank lines do not move appendAt, so a new key goes before them: "[a]\nx=1\n\n[b]\n"
        // gives appendAt 8 and bodyEnd 9.
        if (line.kind != IniLine::kBlank) {
            found->appendAt = line.next;
            found->appendNeedsLineEnd = !HasLineEnd(line);
        }
    }
    if (found) found->bodyEnd = text.size();
    return found;
}

std::optional<IniLine> FindIniKey(std::string_view text, const IniSection& section, std::string_view key)
{
    std::optional<IniLine> found;
    ForEachKeyLine(text, section, [&](const IniLine& line) {
        if (!IniNamesEqual(line.name, key)) return true;
        found = line;
        return false;
    });
    return found;
}

// A repeated key is listed each time it occurs, unlike the names in ListIniSections.
std::vector<std::string_view> ListIniKeys(std::string_view text, const IniSection& section)
{
    std::vector<std::string_view> keys;
    ForEachKeyLine(text, section, [&](const IniLine& line) {
        keys.push_back(line.name);
        return true;
    });
    return keys;
}

std::vector<std::string_view> ListIniSections(std::string_view text)
{
    std::vector<std::string_view> names;
    std::unordered_set<std::string_view, IniNameHash, IniNameEqual> seen;
    IniLineReader reader(text);
    IniLine line;
    while (reader.Next(line)) {
        if (line.kind == IniLine::kSection && seen.insert(line.name).second) names.push_back(line.name);
    }
    return names;
}

IniSplice PlanIniSet(std::string_view text, std::string_view section, std::string_view key,
                     std::string_view value)
{
    std::string_view lineEnd = LineEndOf(text);
    IniSplice splice;
    if (auto found = FindIniSection(text, section)) {
        if (auto entry = FindIniKey(text, *found, key)) {
            // In place: the key's spelling, its blanks and the line end stay as they were.
            splice.offset = entry->valueBegin;
            // Setting x to 22 in "[a]\nx = 1\n" gives offset 8 and removed 1. The splice is
            // planned even when the value is already the same.
            splice.removed = entry->valueEnd - entry->valueBegin;
            splice.inserted = value;
            return splice;
        }
        splice.offset = found->appendAt;
        // Adding y=2 to "[a]\nx=1" inserts "\ny=2\n" at 7; without the leading line end the key
        // would run on from the value of x.
        if (found->appendNeedsLineEnd) splice.inserted = lineEnd;
        splice.inserted.append(key).append("=").append(value).append(lineEnd);
        return splice;
    }
    splice.offset = text.size();
    // An empty text, or one that is only a BOM, has no line to finish, so the header comes first
    // without a line end before it.
    bool lastLineOpen = text.size() > FirstLineStart(text) && text.back() != '\n';
    if (lastLineOpen) splice.inserted = lineEnd;
    splice.inserted.append("[").append(section).append("]").append(lineEnd);
    splice.inserted.append(key).append("=").append(value).append(lineEnd);
    return splice;
}

std::optional<IniSplice> PlanIniKeyDelete(std::string_view text, std::string_view section, std::string_view key)
{
    auto found = FindIniSection(text, section);
    if (!found) return std::nullopt;
    auto entry = FindIniKey(text, *found, key);
    if (!entry) return std::nullopt;
    // The range runs to next, so the line end goes with the line and no empty line stays behind.
    return IniSplice{entry->begin, entry->next - entry->begin, {}};
}

std::optional<IniSplice> PlanIniSectionDelete(std::string_view text, std::string_view section)
{
    auto found = FindIniSection(text, section);
    if (!found) return std::nullopt;
    // Comments and blank lines up to the next header go too. A later section of the same name
    // stays and becomes the one that lookups find.
    return IniSplice{found->header.begin, found->bodyEnd - found->header.begin, {}};
}

}  // namespace cadwin
