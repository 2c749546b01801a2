// A DWG file reaches the reader as DXF: converted by a program of its own (LibreDWG run by Node.js,
// or a converter the user names) in a private temporary folder that is gone when this returns.
#pragma once

#include "dxf/DxfModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace dxf {

struct DwgConversion {
    std::string dxfBytes;
    // Every entity type the converter read, by name; known only of LibreDWG through our script
    // (counted false for a converter the user names, which tells nothing of the kind).
    std::vector<DwgEntityCount> counts;
    bool counted = false;
};

// Converts the bytes of a DWG file. On success the DXF file's bytes are in conversion.dxfBytes.
// Otherwise the status says what kind of failure (IsDwg: no converter here, or it failed; Damaged:
// it could not read the drawing; FileAccessError: the temporary folder) and the message is one line
// for the user that says why and, where something is not installed, how to install it.
ReadResult ConvertDwgToDxf(std::string_view dwgBytes, DwgConversion& conversion);

// The types of which the converter carried fewer entities than it read, in the order counted.
std::vector<DwgEntityCount> LossesOf(const std::vector<DwgEntityCount>& counts);

// The reason in a converter's output: its last line that holds something, with control characters
// made blanks and cut to a length that fits a message line.
std::string LastOutputLine(const std::string& output);

}  // namespace dxf
