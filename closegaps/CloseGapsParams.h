// The settings of the gap-closing filter: the 20-byte record the host keeps for them between
// runs, the table that says how each field travels, and the engine job made from them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CloseGaps.h"
#include "framework/SettingsFields.h"
#include "hostapi/FourCC.h"

constexpr int32_t kCloseGapsSignature = int32_t(hostapi::FourCC("ClGp"));
constexpr int16_t kCloseGapsParamsVersion = 1;

// A plain record, copied and compared as a whole. Its layout is the parameter block's: the
// host keeps these bytes (little-endian; bytes 6 and 7 are neither written nor read). The
// settings are whole 32-bit numbers, so a played-back number is kept or refused as it is,
// never cut to fewer bits.
struct CloseGapsParams {
    int32_t signature;
    int16_t version;
    uint16_t reserved;
    uint32_t maxGap;    // pixels, 1 to kMaxGapLimit
    uint32_t lineLevel; // grey level, 1 to 255
    uint32_t minArea;   // pixels, 0 to kMinAreaLimit

    CloseGapsParams(); // the table's defaults
    static const SettingsCodec& Codec();
};

constexpr std::size_t kCloseGapsBlockSize = 20;
static_assert(sizeof(CloseGapsParams) == kCloseGapsBlockSize, "CloseGapsParams is the parameter block");
static_assert(offsetof(CloseGapsParams, version) == 4, "CloseGapsParams layout");
static_assert(offsetof(CloseGapsParams, maxGap) == 8, "CloseGapsParams layout");
static_assert(offsetof(CloseGapsParams, lineLevel) == 12, "CloseGapsParams layout");
static_assert(offsetof(CloseGapsParams, minArea) == 16, "CloseGapsParams layout");

bool operator==(const CloseGapsParams& a, const CloseGapsParams& b);
inline bool operator!=(const CloseGapsParams& a, const CloseGapsParams& b) { return !(a == b); }

// The engine's settings for a record within the run limits.
CloseGapsSettings EngineSettings(const CloseGapsParams& params);
