/*
 * Converts the settings record to and from the 12-byte parameter block the host keeps, and
 * compares two records. Numbers go little-endian whatever the platform's byte order.
 * ReadParamsBlock fills every stored field first and only then checks signature and version,
 * returning to the defaults when either differs.
 */
#include "SarvelParams.h"

namespace {

// Lowest byte first: the default depth 256 with two bytes gives at[0] = 0x00 and at[1] = 0x01.
void PutLittle(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

uint32_t GetLittle(const uint8_t* at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(at[i]) << (8 * i);
    return value;
}

} // namespace

bool operator==(const _SSarvelParams& a, const _SSarvelParams& b)
{
    return a.signature == b.signature && a.version == b.version &&
           a.reservedByte == b.reservedByte && a.maxDepth == b.maxDepth &&
           a.paintRemainder == b.paintRemainder;
}

void WriteParamsBlock(const _SSarvelParams& params, uint8_t block[kSarvelBlockSize])
{
    PutLittle(block + 0, uint32_t(params.signature), 4);
    PutLittle(block + 4, uint16_t(params.version), 2);
    PutLittle(block + 8, uint16_t(params.maxDepth), 2);
    block[10] = uint8_t(params.paintRemainder);
}

bool ReadParamsBlock(const uint8_t* block, std::size_t size, _SSarvelParams& params)
{
    // A short block would be read past its end; it cannot hold a record anyway.
    if (block == nullptr || size < kSarvelBlockSize) {
        params = _SSarvelParams{};
        return false;
    }
    params.signature = int32_t(GetLittle(block + 0, 4));
    // The int16_t cast restores negative values: bytes FF FF read as 65535 and become -1.
    params.version = int16_t(GetLittle(block + 4, 2));
    params.maxDepth = int16_t(GetLittle(block + 8, 2));
    params.paintRemainder = char(block[10]);
    if (params.version == kSarvelParamsVersion && params.signature == kSarvelSignature)
        return true;
    params = _SSarvelParams{};
    return false;
}
