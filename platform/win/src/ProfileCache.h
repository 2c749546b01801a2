// The read cache of the profile functions, keyed by path. Every read checks the file's identity,
// size and change times (nanoseconds) with one stat, so a hand edit is seen at the next read while
// thousands of reads a second cost no file reading.
#pragma once

#include "ProfileText.h"

#include <memory>
#include <string>
#include <string_view>

namespace cadwin {

enum class ProfileReadStatus {
    kRead,
    kMissing,     // no such file: reads give their defaults, a write creates it
    kUnreadable,  // there, but not a file we can read: reads give defaults, writes fail
};

struct ProfileRead {
    ProfileReadStatus status = ProfileReadStatus::kMissing;
    std::shared_ptr<const ProfileText> text;
    // Until this moment (ProfileClock), and while ProfileGeneration() stays as it was before the
    // read, the same read gives the same answer without asking again; 0 when it must ask again.
    int64_t answerHoldsUntil = 0;
};

enum class ProfilePurpose { kRead, kWrite };

// A write needs the bytes once and changes them at once, so it neither indexes nor keeps them.
ProfileRead ReadProfile(std::string_view path, ProfilePurpose purpose);
void ForgetProfile(const std::string& path);

// Changes whenever a cached answer may no longer hold: a change reported in a watched folder, a
// write of this process, an entry dropped. Bumped by NoteProfileChange.
uint64_t ProfileGeneration();
void NoteProfileChange();
// Monotonic nanoseconds of a coarse clock, as answerHoldsUntil counts them.
int64_t ProfileClock();

}  // namespace cadwin
