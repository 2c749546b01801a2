// The kind of value a data list gives each group code, after the DXF reference's table of value
// types: a point's x code (10-18, 110-112, 210-213, 1010-1013) holds the whole point, and the codes
// of its y and z, met on their own, are reals as the reference has them. Every list item asks this,
// so the table is made when the library is compiled.
#pragma once

#include <adslib.h>

#include <array>

namespace arx {

namespace listkinds {

struct CodeRange {
    int first, last, type;
};

constexpr CodeRange kRanges[] = {
    {-5, -4, RTSTR},      {-2, -1, RTENAME},     {0, 9, RTSTR},          {10, 18, RT3DPOINT},
    {19, 59, RTREAL},     {60, 79, RTSHORT},     {90, 99, RTLONG},       {100, 102, RTSTR},
    {105, 105, RTSTR},    {110, 112, RT3DPOINT}, {113, 149, RTREAL},     {160, 169, RTINT64},
    {170, 179, RTSHORT},  {210, 213, RT3DPOINT}, {214, 239, RTREAL},     {270, 299, RTSHORT},
    {300, 309, RTSTR},    {310, 319, RTRESBUF},  {320, 369, RTENAME},    {370, 389, RTSHORT},
    {390, 399, RTENAME},  {400, 409, RTSHORT},   {410, 419, RTSTR},      {420, 429, RTLONG},
    {430, 439, RTSTR},    {440, 459, RTLONG},    {460, 469, RTREAL},     {470, 479, RTSTR},
    {480, 481, RTENAME},  {999, 1003, RTSTR},    {1004, 1004, RTRESBUF}, {1005, 1009, RTSTR},
    {1010, 1013, RT3DPOINT}, {1014, 1059, RTREAL}, {1060, 1070, RTSHORT}, {1071, 1071, RTLONG},
};

constexpr int kFirst = -5;
constexpr int kCount = 1072 + 5;

constexpr std::array<short, kCount> Build()
{
    std::array<short, kCount> kinds{};
    for (short& kind : kinds) kind = RTNONE;
    for (const CodeRange& range : kRanges) {
        for (int c = range.first; c <= range.last; ++c) kinds[static_cast<size_t>(c - kFirst)] = static_cast<short>(range.type);
    }
    return kinds;
}

inline constexpr std::array<short, kCount> kTable = Build();

}  // namespace listkinds

inline int ListKindOf(int code)
{
    if (code < listkinds::kFirst || code >= listkinds::kFirst + listkinds::kCount) return RTNONE;
    return listkinds::kTable[static_cast<size_t>(code - listkinds::kFirst)];
}

}  // namespace arx
