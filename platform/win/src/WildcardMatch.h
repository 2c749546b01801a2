// File name patterns as the real platform matches them: "*" any run of characters, "?" one,
// letters without regard to case. "*.*" is every name, dotted or not.
#pragma once

#include <string_view>

namespace cadwin {

// Both in UTF-8; "?" stands for one character, not one byte.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Compares two UTF-8 names with the same folding of case: less than, equal to or above zero.
int CompareWithoutCase(std::string_view first, std::string_view second);

}  // namespace cadwin
