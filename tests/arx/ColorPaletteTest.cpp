// The host's 255-colour palette as acedGetRGB gives it: red in the low byte, the standard colours,
// the hue-and-shade ramp and the greys of the index table.
#include <aced.h>

#include <gtest/gtest.h>

namespace {

struct Entry {
    int index;
    int red, green, blue;
};

TEST(ColorPalette, EntriesOfTheIndexTable)
{
    const Entry entries[] = {
        {1, 255, 0, 0},    {2, 255, 255, 0},  {3, 0, 255, 0},     {4, 0, 255, 255},   {5, 0, 0, 255},
        {6, 255, 0, 255},  {7, 255, 255, 255}, {8, 128, 128, 128}, {9, 192, 192, 192}, {10, 255, 0, 0},
        {11, 255, 127, 127}, {30, 255, 127, 0}, {40, 255, 191, 0}, {130, 0, 255, 255}, {250, 51, 51, 51},
        {252, 105, 105, 105}, {255, 255, 255, 255},
    };
    for (const Entry& entry : entries) {
        const unsigned long colour = acedGetRGB(entry.index);
        EXPECT_EQ(colour & 0xFF, static_cast<unsigned long>(entry.red)) << entry.index;
        EXPECT_EQ((colour >> 8) & 0xFF, static_cast<unsigned long>(entry.green)) << entry.index;
        EXPECT_EQ((colour >> 16) & 0xFF, static_cast<unsigned long>(entry.blue)) << entry.index;
        EXPECT_EQ(colour >> 24, 0ul) << entry.index;
    }
}

TEST(ColorPalette, IndicesOutsideTheTableAreBlack)
{
    for (int index : {0, -1, 256, 100000}) EXPECT_EQ(acedGetRGB(index), 0ul) << index;
}

}  // namespace
