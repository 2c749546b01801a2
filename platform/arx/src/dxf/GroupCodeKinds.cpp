// The value kind of every group code, from the table of code ranges of the DXF reference. Kept as
// data: one row a range, turned into a lookup array when the library is compiled.
#include "dxf/DxfModel.h"

#include <array>

namespace dxf {
namespace {

struct CodeRange {
    int first;
    int last;
    ValueKind kind;
};

// Codes the reference leaves unassigned (80-89, 150-159, 180-209 ...) are read as text: that is
// what an unknown code most likely holds, and in ASCII files it changes nothing.
constexpr CodeRange kCodeRanges[] = {
    {-5, 4, ValueKind::Text},        // -5..-1 are the application-only names; 0 type, 1-4 texts
    {5, 5, ValueKind::Handle},       // the object's handle
    {6, 9, ValueKind::Text},         // linetype, text style, layer, header variable name
    {10, 59, ValueKind::Real},       // points, elevation, thickness, scalars, angles
    {60, 79, ValueKind::Int16},      // visibility, colour, flags
    {90, 99, ValueKind::Int32},
    {100, 102, ValueKind::Text},     // subclass marker, embedded object (101), control string
    {105, 105, ValueKind::Handle},   // DIMSTYLE's handle
    {110, 149, ValueKind::Real},     // UCS origin and axes, scalars
    {160, 169, ValueKind::Int64},
    {170, 179, ValueKind::Int16},
    {210, 239, ValueKind::Real},     // extrusion direction
    {270, 289, ValueKind::Int16},
    {290, 299, ValueKind::Bool},
    {300, 309, ValueKind::Text},
    {310, 319, ValueKind::Binary},   // binary chunks (proxy data, thumbnails)
    {320, 369, ValueKind::Handle},   // arbitrary handles, soft and hard pointers and owners
    {370, 389, ValueKind::Int16},    // lineweight, plot style type
    {390, 399, ValueKind::Handle},   // plot style name handle
    {400, 409, ValueKind::Int16},
    {410, 419, ValueKind::Text},     // layout name
    {420, 429, ValueKind::Int32},    // true colour
    {430, 439, ValueKind::Text},     // colour name
    {440, 459, ValueKind::Int32},    // transparency; 450-459 are 32-bit in binary DXF too
    {460, 469, ValueKind::Real},
    {470, 479, ValueKind::Text},
    {480, 481, ValueKind::Handle},
    {999, 999, ValueKind::Text},     // comment
    {1000, 1003, ValueKind::Text},   // extended data: string, application name, control, layer
    {1004, 1004, ValueKind::Binary},
    {1005, 1005, ValueKind::Handle},
    {1006, 1009, ValueKind::Text},
    {1010, 1059, ValueKind::Real},
    {1060, 1070, ValueKind::Int16},
    {1071, 1071, ValueKind::Int32},
};

constexpr int kFirstCode = -5;
constexpr int kLastCode = 1071;

constexpr std::array<ValueKind, kLastCode - kFirstCode + 1> BuildKindTable()
{
    std::array<ValueKind, kLastCode - kFirstCode + 1> table{};
    for (ValueKind& kind : table) kind = ValueKind::Text;
    for (const CodeRange& range : kCodeRanges)
        for (int code = range.first; code <= range.last; ++code) table[code - kFirstCode] = range.kind;
    return table;
}

constexpr auto kKindTable = BuildKindTable();

}  // namespace

ValueKind KindOfGroupCode(int groupCode)
{
    if (groupCode < kFirstCode || groupCode > kLastCode) return ValueKind::Text;
    return kKindTable[groupCode - kFirstCode];
}

size_t BinaryWidthOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Real:
    case ValueKind::Int64: return 8;
    case ValueKind::Int32: return 4;
    case ValueKind::Int16: return 2;
    case ValueKind::Bool: return 1;
    default: return 0;
    }
}

}  // namespace dxf
