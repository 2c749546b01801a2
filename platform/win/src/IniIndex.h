// Lookup tables over one INI text, for the files the profile cache keeps: a read costs a hash
// lookup instead of a pass over the file. Reads use the first section of a name and its first key.
#pragma once

#include "IniText.h"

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
    // The section's key names in file order; null when the section is absent.
    const std::vector<std::string_view>* Keys(std::string_view section) const;
    const std::vector<std::string_view>& Sections() const { return sectionNames_; }

private:
    struct Section {
        std::vector<std::string_view> keys;
        std::unordered_map<std::string_view, std::string_view, IniNameHash, IniNameEqual> values;
    };
    const Section* Find(std::string_view section) const;

    std::vector<Section> sections_;
    std::unordered_map<std::string_view, size_t, IniNameHash, IniNameEqual> sectionByName_;
    std::vector<std::string_view> sectionNames_;
};

}  // namespace cadwin
