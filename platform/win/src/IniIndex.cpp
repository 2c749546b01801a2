/*
 * One pass over the text fills the tables, and later reads work from those alone. The constructor
 * files entries under the current section as offsets and puts the hash of a name's first entry in
 * that section's key table. Value and Keys find the section, then turn stored offsets back into
 * views of the text.
 */
#include "IniIndex.h"

namespace cadwin {

IniIndex::IniIndex(std::string_view text) : text_(text)
{
    IniLineReader reader(text);
    IniLine line;
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t current = kNone;
    while (reader.Next(line)) {
        if (line.kind == IniLine::kSection) {
            // A second section of the same name is never read: reads use the first.
            auto [it, added] = sectionByName_.emplace(line.name, sections_.size());
            if (!added) {
                // With no current section, the entries below a repeated header are dropped, not
                // merged into the first section.
                current = kNone;
                continue;
            }
            sections_.emplace_back();
            sectionNames_.push_back(line.name);
            // An index, since adding a later section can move the vector's elements.
            current = sections_.size() - 1;
            continue;
        }
        if (line.kind != IniLine::kEntry || current == kNone) continue;
        Section& section = sections_[current];
        const auto number = static_cast<uint32_t>(section.entries.size());
        // The name is a view into text, so the pointer difference is its offset: in "[a]\nkey = 5"
        // name is 4, value 10 and the stored distance 6.
        const auto name = static_cast<uint64_t>(line.name.data() - text.data());
        const auto value = static_cast<uint64_t>(line.valueBegin);
        section.entries.push_back({name, static_cast<uint32_t>(line.name.size()), static_cast<uint32_t>(value - name),
                                   static_cast<uint32_t>(line.value.size())});
        // The first of a repeated key wins.
        const uint32_t hash = IniKeyHash(line.name);
        auto nameAt = [&](uint32_t other) { return NameOf(section.entries[other]); };
        if (section.keys.Find(line.name, hash, nameAt) == kNoIniEntry) section.keys.Insert(hash, number);
    }
}

const IniIndex::Section* IniIndex::Find(std::string_view section) const
{
    auto it = sectionByName_.find(section);
    return it == sectionByName_.end() ? nullptr : &sections_[it->second];
}

std::optional<std::string_view> IniIndex::Value(std::string_view sectionName, std::string_view key) const
{
    const Section* section = Find(sectionName);
    if (!section) return std::nullopt;
    const uint32_t entry =
        section->keys.Find(key, IniKeyHash(key), [&](uint32_t other) { return NameOf(section->entries[other]); });
    if (entry == kNoIniEntry) return std::nullopt;
    return ValueOf(section->entries[entry]);
}

// Repeated keys stay in entries, so x=1 then x=2 lists x twice, while Value gives 1.
std::optional<std::vector<std::string_view>> IniIndex::Keys(std::string_view sectionName) const
{
    const Section* section = Find(sectionName);
    if (!section) return std::nullopt;
    std::vector<std::string_view> keys;
    keys.reserve(section->entries.size());
    for (const Entry& entry : section->entries) keys.push_back(NameOf(entry));
    return keys;
}

}  // namespace cadwin
