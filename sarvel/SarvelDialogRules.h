// What the main dialog decides, apart from its window: how the depth field corrects itself,
// which number a slider movement puts into the field, and what OK stores. The Windows
// dialog procedure reads the controls, asks these, and writes the answers back.
#pragma once

#include <cstdint>

#include "SarvelSettings.h"

// The field's number after correction, and whether its text must be replaced by it.
struct DepthCorrection {
    int32_t depth;
    bool rewritesField;
};

// `fieldNumber` is the field read as an unsigned number (0 for text that is no number).
// It is looked at as signed, so a number of 2^31 or more counts as below the range.
DepthCorrection CorrectDepthField(uint32_t fieldNumber);

// Where the field takes its number from after the slider sends a scroll code.
enum class SliderFieldSource {
    ThumbPosition,    // the position the scroll message carries (thumb dragged or released)
    SliderPosition,   // the slider's own position (line and page steps, home, end, end of tracking)
    None,             // codes above 8: the field stays as it is
};
SliderFieldSource FieldSourceForScroll(uint32_t scrollCode);

// OK: the box chooses white or black for the remainder, and the field's unsigned number,
// kept in 16 bits, becomes the depth. Nothing else of `params` changes.
void StoreConfirmedSettings(SarvelSettings& params, bool isWhiteBoxChecked, uint32_t fieldNumber);
