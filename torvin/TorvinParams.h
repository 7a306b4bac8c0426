// The settings of one Torvin run: a plain 300-byte record that the host keeps byte for
// byte in its parameter handle, and the class that wraps it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostapi/PluginInterface.h"

constexpr uint32_t kTorvinSignature = hostapi::FourCC("TrVn");
constexpr uint16_t kTorvinParamsVersion = 3;
constexpr std::size_t kTorvinParamsSize = 300;
constexpr std::size_t kPaletteFileSize = 256;

// Limits the start step enforces; the record itself carries any value.
constexpr uint32_t kMaxTolerance = 100;
constexpr uint32_t kMaxAreaSize = 1000;

struct _STorvinParams {
    uint32_t signature;              // 'TrVn'
    uint16_t version;                // 3
    uint8_t reservedByte;            // always 0, never transferred
    RGBColor fillColor;              // colour of the areas to fill
    char paletteFile[kPaletteFileSize]; // swatch file path, NUL-terminated
    uint16_t tolerance;              // 0..100 per channel
    uint8_t reservedFlag;            // carried by every transfer, read by nothing
    uint8_t randomColors;            // non-zero: random colours instead of the palette
    uint8_t measureArea;             // non-zero: size is the pixel count, else height and width
    uint8_t flagAreas;               // paint small areas in flagColor
    RGBColor flagColor;              // flag colour, also marks areas waiting to be joined
    uint32_t flagSize;               // 0..1000
    uint8_t joinAreas;               // give small areas a neighbour's colour
    uint32_t joinSize;               // 0..1000
    uint8_t paintGreyPixels;         // run the anti-alias clean-up before filling

    void SetDefaults();
    bool IsValid() const;
    // Field by field into `target`; byte 6 and the alignment gaps of `target` are kept.
    void CopyTo(_STorvinParams& target) const;
};

static_assert(sizeof(_STorvinParams) == kTorvinParamsSize, "_STorvinParams size");
static_assert(offsetof(_STorvinParams, signature) == 0, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, version) == 4, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, reservedByte) == 6, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, fillColor) == 8, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, paletteFile) == 14, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, tolerance) == 270, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, reservedFlag) == 272, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, randomColors) == 273, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, measureArea) == 274, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, flagAreas) == 275, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, flagColor) == 276, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, flagSize) == 284, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, joinAreas) == 288, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, joinSize) == 292, "_STorvinParams layout");
static_assert(offsetof(_STorvinParams, paintGreyPixels) == 296, "_STorvinParams layout");

class CTorvinParams : public _STorvinParams {
public:
    CTorvinParams() : _STorvinParams() { SetDefaults(); }
    CTorvinParams(const CTorvinParams&) = default;
    CTorvinParams& operator=(const CTorvinParams&) = default;
    virtual ~CTorvinParams() = default;
};

// The start step's limits: tolerance, then flag size, then join size.
bool IsWithinLimits(const _STorvinParams& params);
