// What stands for /dev/null, the side of a drawing that was added or deleted (git gives it so): a
// drawing without entities, in the release of the other side, so that the comparison finds every
// entity of that side added or deleted and the pair of result drawings is of one release.
#pragma once

#include <string>

constexpr char kNoDrawing[] = "/dev/null";

// The release mark of a drawing ("AC1015"): a DWG file's first bytes, a DXF file's $ACADVER as the
// host reads it; empty when it cannot be told.
std::string ReleaseOf(const std::string& path);
// A DXF file of that release with no entities (R2000 when the release is empty).
std::string EmptyDrawingBytes(const std::string& release);
