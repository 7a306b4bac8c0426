// The settings of the colour spreading filter: the 12-byte record the host keeps for them
// between runs, and the table that says how each field travels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/SettingsFields.h"
#include "hostapi/FourCC.h"

constexpr int32_t kSarvelSignature = int32_t(hostapi::FourCC("SrVl"));
constexpr int16_t kSarvelParamsVersion = 1;
constexpr int16_t kDefaultMaxDepth = 256;
constexpr char kPaintRemainderWhite = 'W';
constexpr char kPaintRemainderBlack = 'B';

// The depths the dialog's field and slider offer.
constexpr int32_t kDialogMinDepth = 1;
constexpr int32_t kDialogMaxDepth = 300;

// A plain record, copied and compared as a whole. Its layout is the parameter block's: the
// host keeps these bytes (little-endian; bytes 6, 7 and 11 are neither written nor read).
struct SarvelSettings {
    int32_t signature;
    int16_t version;
    uint8_t reservedByte; // never stored
    int16_t maxDepth;     // pixels; the engine reads it as an unsigned ring limit
    char paintRemainder;  // 'W': paint black beyond maxDepth white

    SarvelSettings(); // the table's defaults
    bool PaintsRemainderWhite() const { return paintRemainder == kPaintRemainderWhite; }
    static const SettingsCodec& Codec();
};

constexpr std::size_t kSarvelBlockSize = 12;
static_assert(sizeof(SarvelSettings) == kSarvelBlockSize, "SarvelSettings is the parameter block");
static_assert(offsetof(SarvelSettings, signature) == 0, "SarvelSettings layout");
static_assert(offsetof(SarvelSettings, version) == 4, "SarvelSettings layout");
static_assert(offsetof(SarvelSettings, maxDepth) == 8, "SarvelSettings layout");
static_assert(offsetof(SarvelSettings, paintRemainder) == 10, "SarvelSettings layout");

bool operator==(const SarvelSettings& a, const SarvelSettings& b);
inline bool operator!=(const SarvelSettings& a, const SarvelSettings& b) { return !(a == b); }
