// Replaces a file's contents so that a crash never leaves half a file: the bytes go to a sibling in
// the same folder, which then takes the file's place by rename.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace cadwin {

// Writes the pieces, one after another, as the new contents of path. The file keeps its permission
// bits and owner; a symbolic link keeps pointing at the file it names. A file that may not be
// written (its own permissions, or its folder's) stays as it was, and the answer is false.
// Synced: the bytes reach the disk before the file takes its place, for files that must survive a
// crash whole, as a saved drawing does. A failed write leaves its cause as the thread's last error.
enum class FileSync { kNone, kSynced };
bool WriteFileAtomically(const std::string& path, std::initializer_list<std::string_view> pieces,
                         FileSync sync = FileSync::kNone);

}  // namespace cadwin
