// A folder held by HoldPrivateDirectory or made by StageHeldDirectory: its open descriptor carries
// the lock that keeps other writers of the folder waiting.
#pragma once

#include <FileDescriptor.h>

#include <string>
#include <vector>

namespace cadwin {

struct HeldDirectory {
    cadposix::FileDescriptor folder{-1};
    std::string path;  // without a final separator
    // A staging folder's: the names of its writer's files, and whether it took its folder's place.
    bool staged = false;
    bool replaced = false;
    std::vector<std::string> ownNames;
};

// The path still names the held folder itself (no link, nothing put in its place).
bool StillNamesHeldFolder(const HeldDirectory& held);

// A staging folder that never took its folder's place goes, with its writer's files.
void RemoveUnusedStaging(HeldDirectory& staged);

}  // namespace cadwin
