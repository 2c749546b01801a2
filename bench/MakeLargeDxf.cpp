// Writes a generated drawing for the benchmarks: make_large_dxf PATH [ENTITIES=1000000]
#include "LargeDrawing.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH [ENTITIES]\n", argv[0]);
        return 2;
    }
    const size_t count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
    if (!bench::WriteLargeDrawing(argv[1], count)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
