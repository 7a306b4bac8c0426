// Colour conversions of the stand-in host's colour services. Components are 8-bit values
// in the host's colour-service conventions:
//   RGB   r, g, b            0..255
//   HSB   hue in degrees 0..359, saturation and brightness 0..255
//   CMYK  c, m, y, k stored as 255 minus the ink amount, like CMYK pixels
//   Lab   L scaled to 0..255, a and b offset by 128 (sRGB, D65 white)
//   Grey  0 black .. 255 white
// Every conversion goes through RGB. Out-of-range inputs are clamped first.
#pragma once

#include <array>
#include <cstdint>

namespace pihost {

using Components = std::array<int16_t, 4>;

// False for a colour space the host does not convert (HSL, XYZ and unknown numbers).
bool ConvertColour(int16_t sourceSpace, int16_t resultSpace, Components& components);

} // namespace pihost
