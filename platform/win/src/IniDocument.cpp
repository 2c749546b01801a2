#include "IniDocument.h"

#include "IniKeyTable.h"
#include "IniText.h"

#include <deque>
#include <unordered_map>

namespace cadwin {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr uint32_t kNoLine = kNoIniEntry;

// One line's bytes, its line end included.
struct Line {
    const char* data = nullptr;
    uint32_t size = 0;

    std::string_view Bytes() const { return {data, size}; }
    bool HasLineEnd() const { return size > 0 && data[size - 1] == '\n'; }
};

// The line's kind, name and value as a reader of the whole text sees them.
IniLine Classify(const Line& line)
{
    IniLine classified;
    IniLineReader reader(line.Bytes(), 0);
    reader.Next(classified);
    return classified;
}

struct Section {
    Line header;
    // The body up to its last line that is not blank, then the lines written since: a new key goes
    // at the end of these, before the blank lines that close the section.
    std::vector<Line> lines;
    std::vector<Line> trailing;
    IniKeyTable keys;
};

}  // namespace

struct IniDocument::Parts {
    std::string original;
    bool byteOrderMark = false;
    std::vector<Line> prelude;  // lines before the first section header
    std::deque<Section> sections;
    std::unordered_map<std::string_view, size_t, IniNameHash, IniNameEqual> sectionByName;  // the first of a name
    // Bytes of lines made since: chunks never grow past what they reserved, so lines keep pointing at them.
    std::deque<std::string> written;
    std::string lineEnd = "\n";
    bool lineEndKnown = false;  // the text holds a line feed, whose line end new lines copy

    explicit Parts(std::string content);

    Line Store(std::string_view bytes)
    {
        constexpr size_t kChunk = 64 * 1024;
        if (written.empty() || written.back().capacity() - written.back().size() < bytes.size()) {
            written.emplace_back();
            written.back().reserve(bytes.size() > kChunk ? bytes.size() : kChunk);
        }
        std::string& chunk = written.back();
        const char* data = chunk.data() + chunk.size();
        chunk.append(bytes);
        return Line{data, static_cast<uint32_t>(bytes.size())};
    }

    Section* Find(std::string_view name)
    {
        auto found = sectionByName.find(name);
        return found == sectionByName.end() ? nullptr : &sections[found->second];
    }

    uint32_t FindKey(const Section& section, std::string_view key) const
    {
        return section.keys.Find(key, IniKeyHash(key),
                                 [&](uint32_t index) { return Classify(section.lines[index]).name; });
    }

    void AddKeyLine(Section& section, const Line& line, const IniLine& classified)
    {
        const auto index = static_cast<uint32_t>(section.lines.size());
        section.lines.push_back(line);
        if (classified.kind != IniLine::kEntry) return;
        const uint32_t hash = IniKeyHash(classified.name);
        if (FindKey(section, classified.name) == kNoLine) section.keys.Insert(hash, index);
    }

    Line* LastLine()
    {
        if (sections.empty()) return prelude.empty() ? nullptr : &prelude.back();
        Section& section = sections.back();
        if (!section.trailing.empty()) return &section.trailing.back();
        return section.lines.empty() ? &section.header : &section.lines.back();
    }

    void AddLineEnd(Line& line)
    {
        std::string bytes(line.Bytes());
        bytes += lineEnd;
        line = Store(bytes);
    }

    // The file's line end is that of its first line feed; a text without one takes "\n" until it
    // has one.
    void LearnLineEnd()
    {
        if (lineEndKnown) return;
        std::string text;
        AppendText(text);
        const size_t newline = text.find('\n');
        if (newline == std::string::npos) return;
        lineEnd = newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
        lineEndKnown = true;
    }

    void AppendText(std::string& text) const
    {
        if (byteOrderMark) text.append(kByteOrderMark);
        for (const Line& line : prelude) text.append(line.Bytes());
        for (const Section& section : sections) {
            text.append(section.header.Bytes());
            for (const Line& line : section.lines) text.append(line.Bytes());
            for (const Line& line : section.trailing) text.append(line.Bytes());
        }
    }
};

IniDocument::Parts::Parts(std::string content) : original(std::move(content))
{
    const std::string_view text = original;
    byteOrderMark = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    const size_t newline = text.find('\n');
    if (newline != std::string_view::npos) {
        lineEnd = newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
        lineEndKnown = true;
    }
    IniLineReader reader(text);
    IniLine classified;
    Section* current = nullptr;
    auto closeSection = [&] {
        if (!current) return;
        // The blank lines after the last one that is not blank close the section.
        size_t keep = current->lines.size();
        while (keep > 0 && Classify(current->lines[keep - 1]).kind == IniLine::kBlank) --keep;
        current->trailing.assign(current->lines.begin() + static_cast<std::ptrdiff_t>(keep), current->lines.end());
        current->lines.resize(keep);
    };
    std::vector<Line> body;
    while (reader.Next(classified)) {
        const Line line{text.data() + classified.begin, static_cast<uint32_t>(classified.next - classified.begin)};
        if (classified.kind == IniLine::kSection) {
            closeSection();
            sections.emplace_back();
            current = &sections.back();
            current->header = line;
            sectionByName.emplace(Classify(line).name, sections.size() - 1);
            continue;
        }
        if (!current) {
            prelude.push_back(line);
            continue;
        }
        AddKeyLine(*current, line, classified);
    }
    closeSection();
}

IniDocument::IniDocument(std::string content) : parts_(std::make_unique<Parts>(std::move(content))) {}
IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

bool IniDocument::Set(std::string_view sectionName, std::string_view key, std::string_view value)
{
    Parts& parts = *parts_;
    // A key or section that would not read back as itself (a key that opens with "[" makes a
    // section header, say) changes the text's shape: such a write splices the whole text.
    auto spliceWholeText = [&] {
        std::string text = Text();
        const IniSplice splice = PlanIniSet(text, sectionName, key, value);
        if (text.compare(splice.offset, splice.removed, splice.inserted) == 0) return false;
        text.replace(splice.offset, splice.removed, splice.inserted);
        *this = IniDocument(std::move(text));
        return true;
    };
    auto keyLine = [&] {
        std::string bytes;
        bytes.reserve(key.size() + value.size() + 3);
        bytes.append(key).append("=").append(value).append(parts.lineEnd);
        return bytes;
    };

    if (Section* section = parts.Find(sectionName)) {
        const uint32_t at = parts.FindKey(*section, key);
        if (at != kNoLine) {
            // In place: the key's spelling, its blanks and the line end stay as they were.
            Line& line = section->lines[at];
            const IniLine classified = Classify(line);
            const std::string_view bytes = line.Bytes();
            if (bytes.substr(classified.valueBegin, classified.valueEnd - classified.valueBegin) == value) return false;
            std::string changed(bytes.substr(0, classified.valueBegin));
            changed.append(value).append(bytes.substr(classified.valueEnd));
            line = parts.Store(changed);
            return true;
        }
        const Line added = parts.Store(keyLine());
        const IniLine classified = Classify(added);
        if (classified.kind == IniLine::kSection) return spliceWholeText();
        // Only the text's last line can lack its line end; the new line starts on a line of its own.
        Line& last = section->lines.empty() ? section->header : section->lines.back();
        if (!last.HasLineEnd()) parts.AddLineEnd(last);
        parts.AddKeyLine(*section, added, classified);
        parts.LearnLineEnd();
        return true;
    }

    std::string header = "[";
    header.append(sectionName).append("]").append(parts.lineEnd);
    const Line headerLine = parts.Store(header);
    const IniLine classifiedHeader = Classify(headerLine);
    const Line added = parts.Store(keyLine());
    const IniLine classified = Classify(added);
    if (classifiedHeader.kind != IniLine::kSection || !IniNamesEqual(classifiedHeader.name, sectionName) ||
        classified.kind == IniLine::kSection) {
        return spliceWholeText();
    }
    // A new section goes at the end of the text, on a line of its own.
    if (Line* last = parts.LastLine(); last && !last->HasLineEnd()) parts.AddLineEnd(*last);
    Section& section = parts.sections.emplace_back();
    section.header = headerLine;
    parts.sectionByName.emplace(classifiedHeader.name, parts.sections.size() - 1);
    parts.AddKeyLine(section, added, classified);
    parts.LearnLineEnd();
    return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    std::string text = Text();
    const std::optional<IniSplice> splice = PlanIniKeyDelete(text, section, key);
    if (!splice) return false;
    text.replace(splice->offset, splice->removed, splice->inserted);
    *this = IniDocument(std::move(text));
    return true;
}

bool IniDocument::DeleteSection(std::string_view section)
{
    std::string text = Text();
    const std::optional<IniSplice> splice = PlanIniSectionDelete(text, section);
    if (!splice) return false;
    text.replace(splice->offset, splice->removed, splice->inserted);
    *this = IniDocument(std::move(text));
    return true;
}

std::optional<std::string_view> IniDocument::Value(std::string_view sectionName, std::string_view key) const
{
    Section* section = parts_->Find(sectionName);
    if (!section) return std::nullopt;
    const uint32_t at = parts_->FindKey(*section, key);
    if (at == kNoLine) return std::nullopt;
    return Classify(section->lines[at]).value;
}

std::optional<std::vector<std::string_view>> IniDocument::Keys(std::string_view sectionName) const
{
    Section* section = parts_->Find(sectionName);
    if (!section) return std::nullopt;
    std::vector<std::string_view> keys;
    for (const Line& line : section->lines) {
        const IniLine classified = Classify(line);
        if (classified.kind == IniLine::kEntry) keys.push_back(classified.name);
    }
    return keys;
}

std::vector<std::string_view> IniDocument::Sections() const
{
    std::vector<std::string_view> names;
    for (size_t i = 0; i < parts_->sections.size(); ++i) {
        const std::string_view name = Classify(parts_->sections[i].header).name;
        if (parts_->sectionByName.at(name) == i) names.push_back(name);
    }
    return names;
}

std::string IniDocument::Text() const
{
    std::string text;
    parts_->AppendText(text);
    return text;
}

}  // namespace cadwin
