/*
 * Gives the record its defaults, tests its signature and version, copies it field by field, and
 * checks the start step's limits. Only IsWithinLimits looks at value ranges; IsValid accepts any
 * field contents once the header matches.
 */
#include "TorvinParams.h"

#include <cstring>

void _STorvinParams::SetDefaults()
{
    signature = kTorvinSignature;
    version = kTorvinParamsVersion;
    reservedByte = 0;
    fillColor = RGBColor{65535, 65535, 65535};
    std::memset(paletteFile, 0, sizeof(paletteFile));
    tolerance = 0;
    reservedFlag = 0;
    randomColors = 0;
    measureArea = 0;
    flagAreas = 0;
    flagColor = RGBColor{65535, 0, 65535};
    flagSize = 20;
    joinAreas = 0;
    joinSize = 10;
    paintGreyPixels = 1;
}

bool _STorvinParams::IsValid() const
{
    return signature == kTorvinSignature && version == kTorvinParamsVersion;
}

void _STorvinParams::CopyTo(_STorvinParams& target) const
{
    // Copying onto itself would hand strncpy overlapping buffers.
    if (&target == this)
        return;
    target.signature = signature;
    target.version = version;
    target.fillColor = fillColor;
    // A string copy: whatever follows the first NUL is not carried over.
    std::strncpy(target.paletteFile, paletteFile, sizeof(target.paletteFile));
    target.tolerance = tolerance;
    target.reservedFlag = reservedFlag;
    target.randomColors = randomColors;
    target.measureArea = measureArea;
    target.flagAreas = flagAreas;
    target.flagColor = flagColor;
    target.flagSize = flagSize;
    target.joinAreas = joinAreas;
    target.joinSize = joinSize;
    target.paintGreyPixels = paintGreyPixels;
}

bool IsWithinLimits(const _STorvinParams& params)
{
    // Tolerance 100 with both sizes at 1000 passes; a join size of 1001 fails.
    return params.tolerance <= kMaxTolerance && params.flagSize <= kMaxAreaSize &&
           params.joinSize <= kMaxAreaSize;
}
