#include "SarvelDialogRules.h"

DepthCorrection CorrectDepthField(uint32_t fieldNumber)
{
    const int32_t v = int32_t(fieldNumber);
    if (v < kDialogMinDepth)
        return {kDialogMinDepth, true};
    if (v > kDialogMaxDepth)
        return {kDialogMaxDepth, true};
    return {v, false};
}

SliderFieldSource FieldSourceForScroll(uint32_t scrollCode)
{
    // The slider's scroll codes: 0 to 3 line and page steps, 4 thumb released, 5 thumb
    // dragged, 6 home, 7 end, 8 end of tracking.
    if (scrollCode == 4 || scrollCode == 5)
        return SliderFieldSource::ThumbPosition;
    if (scrollCode <= 8)
        return SliderFieldSource::SliderPosition;
    return SliderFieldSource::None;
}

void StoreConfirmedSettings(_SSarvelParams& params, bool isWhiteBoxChecked, uint32_t fieldNumber)
{
    params.paintRemainder = isWhiteBoxChecked ? kPaintRemainderWhite : kPaintRemainderBlack;
    params.maxDepth = int16_t(uint16_t(fieldNumber));
}
