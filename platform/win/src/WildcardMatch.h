// File name patterns as the real platform matches them: "*" any run of characters, "?" one,
// letters without regard to case. "*.*" is every name, dotted or not.
#pragma once

#include <string_view>

namespace cadwin {

// Both in UTF-8; "?" stands for one character, not one byte.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace cadwin
