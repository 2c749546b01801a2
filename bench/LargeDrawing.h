// A generated drawing of many entities for the benchmarks: R2000 (AC1015) ASCII DXF as AutoCAD
// lays it out, with handles and owners, cycling through LINE, CIRCLE, TEXT, LWPOLYLINE and INSERT
// with two ATTRIBs.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Writes the drawing to path; false if it cannot be written.
bool WriteLargeDrawing(const std::string& path, size_t entityCount);

}  // namespace bench
