// The settings of the colour spreading filter and the 12-byte block the host keeps for
// them between runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostapi/FourCC.h"

constexpr int32_t kSarvelSignature = int32_t(hostapi::FourCC("SrVl"));
constexpr int16_t kSarvelParamsVersion = 1;
constexpr int16_t kDefaultMaxDepth = 256;
constexpr char kPaintRemainderWhite = 'W';
constexpr char kPaintRemainderBlack = 'B';

// The record the host stores; plain so it can be copied and compared as a whole.
struct _SSarvelParams {
    int32_t signature = kSarvelSignature;
    int16_t version = kSarvelParamsVersion;
    uint8_t reservedByte = 0; // never stored
    int16_t maxDepth = kDefaultMaxDepth; // pixels; the engine reads it as an unsigned ring limit
    char paintRemainder = kPaintRemainderBlack; // 'W': paint black beyond maxDepth white
};

class CSarvelParams : public _SSarvelParams {
public:
    virtual ~CSarvelParams() = default;

    void ResetToDefaults() { static_cast<_SSarvelParams&>(*this) = _SSarvelParams{}; }
    bool PaintsRemainderWhite() const { return paintRemainder == kPaintRemainderWhite; }
};

bool operator==(const _SSarvelParams& a, const _SSarvelParams& b);
inline bool operator!=(const _SSarvelParams& a, const _SSarvelParams& b) { return !(a == b); }

// The parameter block: little-endian signature at 0, version at 4, maxDepth at 8,
// paintRemainder at 10. Bytes 6, 7 and 11 are neither written nor read.
constexpr std::size_t kSarvelBlockSize = 12;

void WriteParamsBlock(const _SSarvelParams& params, uint8_t block[kSarvelBlockSize]);

// Copies the four stored fields from a block of `size` bytes into `params` and answers
// whether they form a valid record (signature SrVl, version 1). An invalid or short
// block resets `params` to the defaults.
bool ReadParamsBlock(const uint8_t* block, std::size_t size, _SSarvelParams& params);
