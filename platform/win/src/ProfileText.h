// One INI file's bytes as read, and the three questions a read asks of them. Files the cache keeps
// carry an index; others (huge ones) are scanned directly, so their bytes exist only once.
#pragma once

#include "IniIndex.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadwin {

class ProfileText {
public:
    ProfileText(std::string content, bool indexed);
    // The index holds views into the content: the object stays where it was made.
    ProfileText(const ProfileText&) = delete;
    ProfileText& operator=(const ProfileText&) = delete;

    std::string_view Content() const { return content_; }
    // Blanks dropped, quotes still on.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
    // Null when the section is absent.
    std::optional<std::vector<std::string_view>> Keys(std::string_view section) const;
    std::vector<std::string_view> Sections() const;

private:
    std::string content_;
    std::optional<IniIndex> index_;
};

}  // namespace cadwin
