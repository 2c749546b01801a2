// What every form of dwgdelta-diff (one pair, folder trees, shards) ends with: its exit status,
// and the reason on standard error when something went wrong.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace tool {

constexpr int kSame = 0;
constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

// Says why on standard error; the status of a run that went wrong.
inline int Fail(const std::string& why)
{
    std::fprintf(stderr, "dwgdelta-diff: %s\n", why.c_str());
    return kTrouble;
}

// The path made absolute and normal, as reports name drawings; as given when that fails.
inline std::string Absolute(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace tool
