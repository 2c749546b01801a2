// The host's 255-colour index palette, the one table that the colour dialog, the swatches of the
// plug-ins and the drawing windows all paint with.
#include "aced.h"

#include <array>
#include <cstdint>

namespace {

// 0xRRGGBB.
constexpr uint32_t Pack(int red, int green, int blue)
{
    return (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}

// The standard table is regular: 1 to 9 are the named colours and two greys; 10 to 249 walk 24 hues
// in steps of 15 degrees, ten shades each (five brightnesses, each full and then half saturated);
// 250 to 255 are greys. Channels are cut, not rounded, as the table has them.
constexpr uint32_t Shade(int index)
{
    const int hue = (index - 10) / 10;            // 0..23, 15 degrees each
    const int shade = (index - 10) % 10;          // even: full saturation, odd: half
    constexpr double kBrightness[5] = {255, 165, 127, 76, 38};
    const double high = kBrightness[shade / 2];
    const double low = shade % 2 ? high / 2 : 0;
    const int sector = hue / 4;                   // 60 degrees each
    const double rising = low + (high - low) * (hue % 4) / 4.0;
    const double falling = high - (high - low) * (hue % 4) / 4.0;
    double red = 0, green = 0, blue = 0;
    switch (sector) {
    case 0: red = high, green = rising, blue = low; break;
    case 1: red = falling, green = high, blue = low; break;
    case 2: red = low, green = high, blue = rising; break;
    case 3: red = low, green = falling, blue = high; break;
    case 4: red = rising, green = low, blue = high; break;
    default: red = high, green = low, blue = falling; break;
    }
    return Pack(int(red), int(green), int(blue));
}

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    table[0] = Pack(0, 0, 0);
    table[1] = Pack(255, 0, 0);
    table[2] = Pack(255, 255, 0);
    table[3] = Pack(0, 255, 0);
    table[4] = Pack(0, 255, 255);
    table[5] = Pack(0, 0, 255);
    table[6] = Pack(255, 0, 255);
    table[7] = Pack(255, 255, 255);
    table[8] = Pack(128, 128, 128);
    table[9] = Pack(192, 192, 192);
    for (int index = 10; index < 250; ++index) table[index] = Shade(index);
    constexpr int kGreys[6] = {51, 80, 105, 130, 190, 255};
    for (int i = 0; i < 6; ++i) table[250 + i] = Pack(kGreys[i], kGreys[i], kGreys[i]);
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

unsigned long acedGetRGB(int colorIndex)
{
    const uint32_t rgb = colorIndex < 0 || colorIndex > 255 ? 0 : kTable[static_cast<size_t>(colorIndex)];
    // Red in the low byte, as a colour reference holds it.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}
