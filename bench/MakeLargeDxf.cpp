// Writes a generated drawing for the benchmarks:
//   make_large_dxf PATH [ENTITIES=1000000] [original|revision|unrelated|renumbered-revision]
#include "LargeDrawing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH [ENTITIES] [original|revision|unrelated|renumbered-revision]\n", argv[0]);
        return 2;
    }
    // Only the leading digits count: "5000x" gives 5000, and text with no digits at all gives 0.
    const size_t count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
    bench::DrawingKind kind = bench::DrawingKind::kOriginal;
    if (argc > 3) {
        // Kinds are matched exactly, case included. "original" is already the default, so its own
        // test at the end of the chain serves only to tell it from an unknown word.
        if (std::strcmp(argv[3], "revision") == 0) kind = bench::DrawingKind::kRevision;
        else if (std::strcmp(argv[3], "unrelated") == 0) kind = bench::DrawingKind::kUnrelated;
        else if (std::strcmp(argv[3], "renumbered-revision") == 0) kind = bench::DrawingKind::kRenumberedRevision;
        else if (std::strcmp(argv[3], "original") != 0) {
            std::fprintf(stderr, "unknown kind %s\n", argv[3]);
            return 2;
        }
    }
    // Exit status 1 means the drawing could not be written; 2 is kept for wrong arguments.
    if (!bench::WriteLargeDrawing(argv[1], count, kind)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
