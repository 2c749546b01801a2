// Bitmap and icon files as a script names them: read whole and checked to be what they claim, so
// that a broken image fails the build and not the dialog that shows it.
#pragma once

#include "RcScript.h"

#include <string>

namespace rc {

// Reads the file into image.bytes and fills its size; false with a message when the file is
// missing or not a Windows bitmap (or icon) file.
bool ReadImageFile(const std::string& path, RcImage& image, std::string& message);

}  // namespace rc
