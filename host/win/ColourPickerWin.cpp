#include <windows.h>

#include <commdlg.h>

#include "host/ColourPicker.h"

namespace pihost {

bool PickSystemColour(Components& rgb)
{
    static COLORREF customColours[16] = {};
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof choose;
    // Owned by the window that asked (the filter's dialog), so that it stays modal to it.
    HWND owner = GetActiveWindow();
    choose.hwndOwner = owner != nullptr ? owner : GetConsoleWindow();
    choose.rgbResult = RGB(rgb[0], rgb[1], rgb[2]);
    choose.lpCustColors = customColours;
    choose.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (!ChooseColorW(&choose))
        return false;
    rgb = {int16_t(GetRValue(choose.rgbResult)), int16_t(GetGValue(choose.rgbResult)),
           int16_t(GetBValue(choose.rgbResult)), 0};
    return true;
}

} // namespace pihost
