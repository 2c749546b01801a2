// The few header facts the DXF layer needs itself: release, code page, text encoding, and how the
// file writes its integers.
#pragma once

#include "dxf/DxfModel.h"

namespace dxf {

void ReadHeaderFacts(Drawing& drawing);

// "AC1015" -> 1015; 0 for anything else.
int ParseAcadVersion(std::string_view text);

}  // namespace dxf
