// Lookup tables over one INI text, for the files the profile cache keeps: a read costs a hash
// probe instead of a pass over the file. Reads use the first section of a name and its first key.
// Compact at any size: per entry where its name and value lie in the text (24 bytes) and a slot of
// a key table (8 to 16 bytes), some 40 bytes an entry in all.
#pragma once

#include "IniKeyTable.h"
#include "IniText.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cadwin {

class IniIndex {
public:
    // Views into text, which must outlive the index.
    explicit IniIndex(std::string_view text);

    // The entry's value, blanks dropped and quotes still on.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
    // The section's key names in file order; none when the section is absent.
    std::optional<std::vector<std::string_view>> Keys(std::string_view section) const;
    const std::vector<std::string_view>& Sections() const { return sectionNames_; }

private:
    // An entry's name and value as offsets into the text.
    struct Entry {
        uint64_t name = 0;
        uint32_t nameLength = 0;
        uint32_t valueDistance = 0;  // from the name's start
        uint32_t valueLength = 0;
    };
    struct Section {
        std::vector<Entry> entries;  // in file order
        IniKeyTable keys;
    };
    const Section* Find(std::string_view section) const;
    std::string_view NameOf(const Entry& entry) const { return text_.substr(entry.name, entry.nameLength); }
    std::string_view ValueOf(const Entry& entry) const
    {
        return text_.substr(entry.name + entry.valueDistance, entry.valueLength);
    }

    std::string_view text_;
    std::vector<Section> sections_;
    std::unordered_map<std::string_view, size_t, IniNameHash, IniNameEqual> sectionByName_;
    std::vector<std::string_view> sectionNames_;
};

}  // namespace cadwin
