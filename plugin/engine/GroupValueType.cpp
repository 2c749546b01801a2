/*
 * Gives the value kind of a group code, by array lookup inside the table's span and by fixed rules
 * outside it. The first lookup spreads the ranges into a flat array, and later ones only index it.
 */
#include "engine/GroupValueType.h"

#include <adslib.h>

#include <array>

namespace {

// Both ends are inclusive, and last must stay below kGroupValueTypeSize, since the fill loop does
// not check the array's bounds.
struct CodeRange {
    int first, last, kind;
};

// The table as ranges; 1004 (raw bytes of extended data) maps to itself.
constexpr CodeRange kRanges[] = {
    {0, 9, RTSTR},        {10, 17, RT3DPOINT},   {18, 37, RTNONE},     {38, 59, RTREAL},
    {60, 79, RTSHORT},    {80, 89, RTNONE},      {90, 99, RTLONG},     {100, 102, RTSTR},
    {103, 104, RTNONE},   {105, 105, RTSTR},     {106, 109, RTNONE},   {110, 112, RTSTR},
    {113, 139, RTNONE},   {140, 149, RTREAL},    {150, 169, RTNONE},   {170, 179, RTSHORT},
    {180, 209, RTNONE},   {210, 219, RT3DPOINT}, {220, 269, RTNONE},   {270, 299, RTSHORT},
    {300, 309, RTSTR},    {310, 369, RTENAME},   {370, 389, RTSHORT},  {390, 399, RTENAME},
    {400, 409, RTSHORT},  {410, 419, RTSTR},     {420, 998, RTNONE},   {999, 1003, RTSTR},
    {1004, 1004, 1004},   {1005, 1009, RTSTR},   {1010, 1013, RT3DPOINT}, {1014, 1037, RTNONE},
    {1038, 1059, RTREAL}, {1060, 1070, RTSHORT}, {1071, 1071, RTLONG},
};

const std::array<short, kGroupValueTypeSize>& Table()
{
    // Built on first use; the comparison runs on the host's one thread.
    static const std::array<short, kGroupValueTypeSize> table = [] {
        // Starts as zeros, not RTNONE, so the ranges must cover 0 to 1071 without a gap; a code
        // left out would report kind 0.
        std::array<short, kGroupValueTypeSize> built{};
        for (const CodeRange& range : kRanges) {
            for (int code = range.first; code <= range.last; ++code) built[code] = static_cast<short>(range.kind);
        }
        return built;
    }();
    return table;
}

}  // namespace

int GroupValueType(int groupCode)
{
    // Negative codes must leave before the lookup, where they would index in front of the array.
    if (groupCode < 0) return groupCode;
    if (groupCode < kGroupValueTypeSize) return Table()[groupCode];
    if (groupCode < 5000) return RTNONE;
    return groupCode;
}
