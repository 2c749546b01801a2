/*
 * Builds the lookup tables in one pass over the text; the reads after that only look things up in
 * them. sectionByName_ maps a name to a position in sections_, and sectionNames_ grows in step
 * with sections_, so the two share positions. Names and values are views, so no text is copied.
 */
#include "IniIndex.h"

namespace cadwin {

IniIndex::IniIndex(std::string_view text)
{
    IniLineReader reader(text);
    IniLine line;
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t current = kNone;
    while (reader.Next(line)) {
        if (line.kind == IniLine::kSection) {
            // A second section of the same name is never read: reads use the first.
            auto [it, added] = sectionByName_.emplace(line.name, sections_.size());
            // With current at kNone the entries below a repeated header are dropped until a new
            // name opens: "[A]", "x=1", "[a]", "y=2" indexes x alone.
            if (!added) {
                current = kNone;
                continue;
            }
            sections_.emplace_back();
            sectionNames_.push_back(line.name);
            current = sections_.size() - 1;
            continue;
        }
        if (line.kind != IniLine::kEntry || current == kNone) continue;
        // A repeated key is listed again here: "x=1" then "X=2" lists x and X, and both look up 1.
        sections_[current].keys.push_back(line.name);
        sections_[current].values.emplace(line.name, line.value);  // the first of a repeated key wins
    }
}

const IniIndex::Section* IniIndex::Find(std::string_view section) const
{
    auto it = sectionByName_.find(section);
    return it == sectionByName_.end() ? nullptr : &sections_[it->second];
}

std::optional<std::string_view> IniIndex::Value(std::string_view section, std::string_view key) const
{
    const Section* found = Find(section);
    if (!found) return std::nullopt;
    auto it = found->values.find(key);
    if (it == found->values.end()) return std::nullopt;
    return it->second;
}

const std::vector<std::string_view>* IniIndex::Keys(std::string_view section) const
{
    const Section* found = Find(section);
    return found ? &found->keys : nullptr;
}

}  // namespace cadwin
