#include "AciPalette.h"

#include <aced.h>

namespace aci {

uint32_t Rgb(int index)
{
    if (index < 1 || index > 255) index = kForeground;
    // The host's table holds red in the low byte.
    const unsigned long reference = acedGetRGB(index);
    return static_cast<uint32_t>(((reference & 0xFF) << 16) | (reference & 0xFF00) | ((reference >> 16) & 0xFF));
}

}  // namespace aci
