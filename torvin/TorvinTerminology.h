// Torvin's scripting vocabulary: the event, the descriptor keys and the colour object.
// Read by the resource compiler (ids only) and by the code.
#pragma once

#define TORVIN_RESOURCE_ID 16000

#ifndef RC_INVOKED

#include <cstdint>

#include "hostapi/FourCC.h"

namespace torvin {

constexpr uint32_t kEventID = hostapi::FourCC("TrVn");

constexpr uint32_t keyFlagColor = hostapi::FourCC("Clr ");
constexpr uint32_t keyFillColor = hostapi::FourCC("BckC");
constexpr uint32_t keyPaletteFile = hostapi::FourCC("PltF");
constexpr uint32_t keyTolerance = hostapi::FourCC("Tlrn");
constexpr uint32_t keyRandomColors = hostapi::FourCC("RanD");
constexpr uint32_t keyMeasureArea = hostapi::FourCC("Ar  ");
constexpr uint32_t keyFlagAreas = hostapi::FourCC("FlaG");
constexpr uint32_t keyJoinAreas = hostapi::FourCC("JoiN");
constexpr uint32_t keyFlagSize = hostapi::FourCC("FlgS");
constexpr uint32_t keyJoinSize = hostapi::FourCC("JinS");
constexpr uint32_t keyPaintGreyPixels = hostapi::FourCC("PaAp");

// A colour travels as an object of this class holding one integer per component.
constexpr uint32_t classRGBColor = hostapi::FourCC("RGBC");
constexpr uint32_t keyRed = hostapi::FourCC("Rd  ");
constexpr uint32_t keyGreen = hostapi::FourCC("Grn ");
constexpr uint32_t keyBlue = hostapi::FourCC("Bl  ");

// Declared terminology types; the descriptor carries colours as objects and the path as text.
constexpr uint32_t typeColor = hostapi::FourCC("Clr ");
constexpr uint32_t typePath = hostapi::FourCC("Pth ");

} // namespace torvin

#endif // RC_INVOKED
