// Drawings of nested block definitions, made by the tests that need them (some are megabytes, so
// they are never kept in the tree): block B0 inserts B1, B1 inserts B2 and so on, each block with a
// line of its own; model space holds a line and one reference to B0. With one insert of the next
// block per block the nesting is a chain as deep as the levels; with two, a file of a few kilobytes
// holds 2^levels paths through the blocks. The deepest block holds only its line.
//
// Release 12 with handles: the model-space line is 20, the reference to B0 is 21, and the handles of
// block k's entities follow from k (BlockLineHandle, BlockInsertHandle).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace fixtures {

struct NestedBlocks {
    int levels = 1;
    int insertsPerBlock = 1;
    bool topReference = true;  // model space's reference to B0
    double topX = 0;           // where that reference places B0
    double offset = 1;         // the n-th insert of the next block lies n * offset to the right
};

constexpr uint64_t kNestedModelLine = 0x20;
constexpr uint64_t kNestedTopReference = 0x21;

inline uint64_t BlockLineHandle(int level) { return 0x100 + static_cast<uint64_t>(level) * 4; }
inline uint64_t BlockInsertHandle(int level, int copy) { return BlockLineHandle(level) + 1 + static_cast<uint64_t>(copy); }

inline std::string NestedBlocksDxf(const NestedBlocks& shape)
{
    auto hex = [](uint64_t value) {
        char text[24];
        std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
        return std::string(text);
    };
    auto line = [&](uint64_t handle, double y) {
        return "  0\nLINE\n  5\n" + hex(handle) + "\n  8\n0\n 10\n0.0\n 20\n" + std::to_string(y) +
               "\n 30\n0.0\n 11\n1.0\n 21\n" + std::to_string(y) + "\n 31\n0.0\n";
    };
    auto insert = [&](uint64_t handle, int level, double x) {
        return "  0\nINSERT\n  5\n" + hex(handle) + "\n  8\n0\n  2\nB" + std::to_string(level) + "\n 10\n" +
               std::to_string(x) + "\n 20\n0.0\n 30\n0.0\n";
    };
    const uint64_t seed = BlockLineHandle(shape.levels) + 4;
    std::string dxf = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$HANDLING\n 70\n1\n  9\n$HANDSEED\n"
                      "  5\n" + hex(seed) + "\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n";
    dxf.reserve(static_cast<size_t>(shape.levels) * (200 + 90 * static_cast<size_t>(shape.insertsPerBlock)));
    for (int level = 0; level < shape.levels; ++level) {
        const std::string name = "B" + std::to_string(level);
        dxf += "  0\nBLOCK\n  8\n0\n  2\n" + name + "\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n" + name + "\n";
        dxf += line(BlockLineHandle(level), 1);
        if (level + 1 < shape.levels) {
            for (int copy = 0; copy < shape.insertsPerBlock; ++copy) {
                dxf += insert(BlockInsertHandle(level, copy), level + 1, copy * shape.offset);
            }
        }
        dxf += "  0\nENDBLK\n  8\n0\n";
    }
    dxf += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + line(kNestedModelLine, -1);
    if (shape.topReference) dxf += insert(kNestedTopReference, 0, shape.topX);
    dxf += "  0\nENDSEC\n  0\nEOF\n";
    return dxf;
}

}  // namespace fixtures
