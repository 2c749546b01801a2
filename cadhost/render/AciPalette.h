// The host's 255-colour index palette (ACI): index to 0xRRGGBB.
#pragma once

#include <cstdint>

namespace aci {

constexpr int kByBlock = 0;
constexpr int kByLayer = 256;
constexpr int kForeground = 7;  // white on the dark model-space background

// The colour of index 1 to 255; 0 (by block) and anything out of range give the foreground.
uint32_t Rgb(int index);

}  // namespace aci
