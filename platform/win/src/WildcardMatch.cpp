/*
 * Matches names against wildcard patterns and orders names, both on wide text folded to upper
 * case, so one folding rule serves both. Working on decoded characters rather than bytes lets a
 * question mark consume a whole non-ASCII character.
 */
#include "WildcardMatch.h"

#include "standin_os.h"

#include <cwctype>
#include <locale>
#include <string>

namespace cadwin {

namespace {

// Letters beyond ASCII fold through the UTF-8 locale's case table when the system has one.
const std::ctype<wchar_t>* UnicodeCaseTable()
{
    // Built once, at first use. The static locale keeps the facet alive; without that locale the
    // table is null and Fold changes ASCII letters only.
    static const std::ctype<wchar_t>* table = []() -> const std::ctype<wchar_t>* {
        try {
            static const std::locale utf8("C.UTF-8");
            return &std::use_facet<std::ctype<wchar_t>>(utf8);
        } catch (...) {
            return nullptr;
        }
    }();
    return table;
}

wchar_t Fold(wchar_t c)
{
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c;
    const auto* table = UnicodeCaseTable();
    return table ? table->toupper(c) : c;
}

std::wstring Folded(std::string_view text)
{
    std::wstring wide = cadtext::WideFromUtf8(text);
    for (wchar_t& c : wide) c = Fold(c);
    return wide;
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*") pattern = "*";
    const std::wstring p = Folded(pattern);
    const std::wstring n = Folded(name);
    // Greedy walk that backs up to the last star: linear in practice, never exponential.
    size_t pi = 0, ni = 0;
    // The last star and where the text after it was last tried. For A*BC against ABBC, C fails on
    // the second B, so the star takes the first B and BC matches from there.
    size_t starAt = std::wstring::npos, resumeAt = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == L'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == L'*') {
            starAt = pi++;
            resumeAt = ni;
        } else if (starAt != std::wstring::npos) {
            pi = starAt + 1;
            ni = ++resumeAt;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == L'*') ++pi;
    return pi == p.size();
}

int CompareWithoutCase(std::string_view first, std::string_view second)
{
    const std::wstring a = Folded(first);
    const std::wstring b = Folded(second);
    // Orders by folded character code, not by a language's sorting rules.
    return a < b ? -1 : a == b ? 0 : 1;
}

}  // namespace cadwin
