/*
 * Each lookup asks the index if there is one, otherwise finds the section first and then searches
 * inside it.
 */
#include "ProfileText.h"

namespace cadwin {

ProfileText::ProfileText(std::string content, bool indexed) : content_(std::move(content))
{
    // Built from the member, since the move has already taken the parameter's text; the index's
    // views need the final buffer.
    if (indexed) index_.emplace(content_);
}

std::optional<std::string_view> ProfileText::Value(std::string_view section, std::string_view key) const
{
    if (index_) return index_->Value(section, key);
    auto found = FindIniSection(content_, section);
    if (!found) return std::nullopt;
    auto entry = FindIniKey(content_, *found, key);
    // A missing key gives the same null as a missing section.
    if (!entry) return std::nullopt;
    return entry->value;
}

std::optional<std::vector<std::string_view>> ProfileText::Keys(std::string_view section) const
{
    if (index_) return index_->Keys(section);
    auto found = FindIniSection(content_, section);
    if (!found) return std::nullopt;
    return ListIniKeys(content_, *found);
}

std::vector<std::string_view> ProfileText::Sections() const
{
    return index_ ? index_->Sections() : ListIniSections(content_);
}

}  // namespace cadwin
