// A generated drawing of many entities for the benchmarks: R2000 (AC1015) ASCII DXF as AutoCAD
// lays it out, with handles and owners, cycling through LINE, CIRCLE, TEXT, LWPOLYLINE and INSERT
// with two ATTRIBs.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Which drawing of a comparison: the original; its revision, in which of every hundred entities
// one is changed, in turn moved, deleted, or followed by a new line (1% of the entities, a third
// of them each); or an unrelated drawing of the same shape whose handles are all others, so that
// against the original every entity is deleted and every one of its own added; or the revision
// with its entities renumbered the same way, as another program might save it.
enum class DrawingKind { kOriginal, kRevision, kUnrelated, kRenumberedRevision };

// Writes the drawing to path; false if it cannot be written.
bool WriteLargeDrawing(const std::string& path, size_t entityCount, DrawingKind kind = DrawingKind::kOriginal);

// The folder the benchmarks keep their generated drawings and results in, $TMPDIR/dwgdelta-bench
// (/tmp without TMPDIR), made if it is not there.
std::string BenchFolder();

}  // namespace bench
