// The small-area rules of the fill engine: which areas count as small, flagging them in
// the flag colour and joining them to a neighbouring area after the scan. The operations
// themselves are members of FillEngine (CheckSmallArea, RecordJoinSeed, JoinSmallAreas).
#pragma once

#include <cstdint>

class FillEngine;

// Whether the area just filled is small for `limit`: by its pixel count, or by the width
// and height of its bounding box. A limit of 0 makes no area small.
bool IsSmallArea(const FillEngine& engine, uint32_t limit, bool measuresPixelCount);
