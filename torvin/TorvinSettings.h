// The settings of one Torvin run: a plain 300-byte record that the host keeps byte for byte
// in its parameter handle, and the table that says how each field travels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/SettingsFields.h"
#include "hostapi/FourCC.h"
#include "hostapi/PluginInterface.h"

constexpr uint32_t kTorvinSignature = hostapi::FourCC("TrVn");
constexpr uint16_t kTorvinParamsVersion = 3;
constexpr std::size_t kTorvinParamsSize = 300;
constexpr std::size_t kPaletteFileSize = kPathFieldSize;

// Limits the start step enforces; the record itself carries any value.
constexpr uint32_t kMaxTolerance = 100;
constexpr uint32_t kMaxAreaSize = 1000;

// The host keeps these bytes: the layout below is the parameter block's, little-endian.
struct TorvinSettings {
    uint32_t signature;                 // 'TrVn'
    uint16_t version;                   // 3
    uint8_t reservedByte;               // always 0, never transferred
    RGBColor fillColor;                 // colour of the areas to fill
    char paletteFile[kPaletteFileSize]; // swatch file path, NUL-terminated
    uint16_t tolerance;                 // 0..100 per channel
    uint8_t reservedFlag;               // carried by every transfer, read by nothing
    uint8_t randomColors;               // non-zero: random colours instead of the palette
    uint8_t measureArea;                // non-zero: size is the pixel count, else height and width
    uint8_t flagAreas;                  // paint small areas in flagColor
    RGBColor flagColor;                 // flag colour, also marks areas waiting to be joined
    uint32_t flagSize;                  // 0..1000
    uint8_t joinAreas;                  // give small areas a neighbour's colour
    uint32_t joinSize;                  // 0..1000
    uint8_t paintGreyPixels;            // run the anti-alias clean-up before filling

    TorvinSettings(); // the table's defaults, every other byte zero
    bool IsValid() const;
    static const SettingsCodec& Codec();
};

static_assert(sizeof(TorvinSettings) == kTorvinParamsSize, "TorvinSettings is the parameter block");
static_assert(offsetof(TorvinSettings, signature) == 0, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, version) == 4, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, reservedByte) == 6, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, fillColor) == 8, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, paletteFile) == 14, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, tolerance) == 270, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, reservedFlag) == 272, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, randomColors) == 273, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, measureArea) == 274, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, flagAreas) == 275, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, flagColor) == 276, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, flagSize) == 284, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, joinAreas) == 288, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, joinSize) == 292, "TorvinSettings layout");
static_assert(offsetof(TorvinSettings, paintGreyPixels) == 296, "TorvinSettings layout");
