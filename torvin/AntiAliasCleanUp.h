// Forces every pixel of line art to pure black or pure white before the fill, so that
// anti-aliased grey along the lines becomes line or paper and fills reach the lines.
#pragma once

#include <cstdint>

#include "framework/PixelView.h"

// RGB: the first `channelCount` channels become 255 when they add up to at least 384,
// else 0. CMYK (bytes hold 255 minus the ink): at least half black ink gives pure black
// ink, anything else no ink at all. Other modes are left as they are.
void CleanUpAntiAliasing(const PixelView& image, int channelCount, int16_t imageMode);
