#include "SarvelDialogRules.h"

#include "SarvelDialogResources.h"
#include "framework/SettingsFilter.h"

DepthCorrection CorrectDepthField(uint32_t fieldNumber)
{
    const FieldCorrection corrected = CorrectField<SarvelSettings>(kSarvelDepthFieldId, fieldNumber);
    return {corrected.value, corrected.rewritesField};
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

void StoreConfirmedSettings(SarvelSettings& params, bool isWhiteBoxChecked, uint32_t fieldNumber)
{
    params.paintRemainder = isWhiteBoxChecked ? kPaintRemainderWhite : kPaintRemainderBlack;
    params.maxDepth = int16_t(uint16_t(fieldNumber));
}
