// The main dialog's window: template 7 and its procedure, which moves values between the
// controls and the rules of TorvinDialogRules.h and paints the two colour swatches. It works
// on the TorvinDialogData it was created with.
#include <windows.h>

#include <cwchar>
#include <string>

#include "framework/PSFilter.h"
#include "framework/win/DialogRunnerWin.h"
#include "framework/win/WideText.h"
#include "torvin/TorvinDialog.h"
#include "torvin/TorvinDialogResources.h"
#include "torvin/TorvinDialogRules.h"

namespace {

using namespace torvin;

std::string ItemText(HWND dialog, int id)
{
    const int length = GetWindowTextLengthW(GetDlgItem(dialog, id));
    std::wstring text(size_t(length > 0 ? length : 0) + 1, L'\0');
    GetDlgItemTextW(dialog, id, &text[0], int(text.size()));
    text.resize(std::wcslen(text.c_str()));
    return NarrowFromWide(text.c_str(), CP_UTF8);
}

void SetItemText(HWND dialog, int id, const std::string& utf8)
{
    SetDlgItemTextW(dialog, id, WideFromNarrow(utf8.c_str(), CP_UTF8).c_str());
}

bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void Enable(HWND dialog, int id, bool isEnabled) { EnableWindow(GetDlgItem(dialog, id), isEnabled ? TRUE : FALSE); }

// The fields and swatches that the three check boxes govern, from the boxes' states.
void ApplyEnabling(HWND dialog)
{
    const TorvinDialogEnabling enabled =
        EnabledControls(IsChecked(dialog, kAntiAliasBox), IsChecked(dialog, kJoinBox), IsChecked(dialog, kFlagBox));
    Enable(dialog, kFillSwatch, enabled.fillColourAndTolerance);
    Enable(dialog, kToleranceField, enabled.fillColourAndTolerance);
    Enable(dialog, kJoinSizeField, enabled.joinSize);
    Enable(dialog, kFlagSizeField, enabled.flagSizeAndColour);
    Enable(dialog, kFlagSwatch, enabled.flagSizeAndColour);
}

void Open(HWND dialog, const TorvinDialogData& data)
{
    const TorvinDialogControls controls = OpeningControls(data.settings, data.palettePaths, data.paletteNames);
    CheckDlgButton(dialog, kAntiAliasBox, controls.fixAntiAliasing ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kJoinBox, controls.joinAreas ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kFlagBox, controls.flagAreas ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, kPixelCountRadio, kHeightWidthRadio,
                     controls.measuresPixelCount ? kPixelCountRadio : kHeightWidthRadio);
    // Each field announces its new text, and the command that follows corrects it: a
    // tolerance of 150 opens as 100.
    SetItemText(dialog, kToleranceField, controls.tolerance);
    SetItemText(dialog, kJoinSizeField, controls.joinSize);
    SetItemText(dialog, kFlagSizeField, controls.flagSize);

    for (const std::string& item : controls.paletteItems)
        SendDlgItemMessageW(dialog, kPaletteBox, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(WideFromNarrow(item.c_str(), CP_UTF8).c_str()));
    SendDlgItemMessageW(dialog, kPaletteBox, CB_SETCURSEL, WPARAM(controls.paletteItem), 0);

    SetItemText(dialog, kVersionText, std::string(data.filter.productName) + " " + data.filter.versionText);
    ApplyEnabling(dialog);
}

void Store(HWND dialog, TorvinDialogData& data)
{
    TorvinDialogControls controls;
    controls.fixAntiAliasing = IsChecked(dialog, kAntiAliasBox);
    controls.joinAreas = IsChecked(dialog, kJoinBox);
    controls.flagAreas = IsChecked(dialog, kFlagBox);
    controls.measuresPixelCount = IsChecked(dialog, kPixelCountRadio);
    controls.tolerance = ItemText(dialog, kToleranceField);
    controls.joinSize = ItemText(dialog, kJoinSizeField);
    controls.flagSize = ItemText(dialog, kFlagSizeField);
    controls.paletteItem = int(SendDlgItemMessageW(dialog, kPaletteBox, CB_GETCURSEL, 0, 0));
    StoreControls(controls, data.palettePaths, data.settings);
}

void CorrectField(HWND dialog, int id)
{
    // Setting the text raises this command again; that second pass finds the value in range.
    if (const std::optional<std::string> corrected = CorrectedFieldText(id, ItemText(dialog, id)))
        SetItemText(dialog, id, *corrected);
}

// A click on a swatch: the colour changes in the edited settings at once; a cancel drops
// them with the rest.
void PickColour(HWND dialog, CPSFilter& filter, RGBColor& colour)
{
    uint8_t picked[4] = {};
    ShownColour(colour, picked);
    // The keys' states when the click's message was made.
    const bool isCtrlDown = GetKeyState(VK_CONTROL) < 0;
    const bool isAltDown = GetKeyState(VK_MENU) < 0;
    bool isPicked = false;
    switch (ColourSourceFor(isCtrlDown, isAltDown)) {
    case ColourSource::Foreground:
        isPicked = filter.GetForegroundColor(picked, true);
        break;
    case ColourSource::Background:
        isPicked = filter.GetBackgroundColor(picked, true);
        break;
    case ColourSource::Picker:
        isPicked = filter.PickColor(picked, true);
        break;
    }
    if (!isPicked)
        return;
    colour = PickedColour(picked);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// A swatch: a rectangle just inside the button in its colour with a black border, or grey
// hatching with a grey border while disabled. Focus and pressed states are not shown.
void DrawSwatch(const DRAWITEMSTRUCT& item, const RGBColor& colour)
{
    uint8_t rgb[3] = {};
    ShownColour(colour, rgb);
    const bool isDisabled = (item.itemState & ODS_DISABLED) != 0;
    HPEN pen = CreatePen(PS_SOLID, 2, isDisabled ? RGB(160, 160, 160) : RGB(0, 0, 0));
    HBRUSH brush = isDisabled ? CreateHatchBrush(HS_BDIAGONAL, RGB(128, 128, 128))
                              : CreateSolidBrush(RGB(rgb[0], rgb[1], rgb[2]));
    HGDIOBJ previousPen = SelectObject(item.hDC, pen);
    HGDIOBJ previousBrush = SelectObject(item.hDC, brush);
    const RECT& r = item.rcItem;
    Rectangle(item.hDC, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    SelectObject(item.hDC, previousPen);
    SelectObject(item.hDC, previousBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

INT_PTR OnCommand(HWND dialog, TorvinDialogData& data, WPARAM wParam)
{
    // Only the control counts, not the notification: a field corrects itself on every
    // notification it sends, a swatch picks on every one.
    const int id = LOWORD(wParam);
    switch (id) {
    case IDOK:
        Store(dialog, data);
        EndDialog(dialog, INT_PTR(wParam));
        break;
    case IDCANCEL:
        EndDialog(dialog, INT_PTR(wParam));
        break;
    case kAntiAliasBox:
    case kJoinBox:
    case kFlagBox:
        ApplyEnabling(dialog);
        break;
    case kToleranceField:
    case kJoinSizeField:
    case kFlagSizeField:
        CorrectField(dialog, id);
        break;
    case kFillSwatch:
        PickColour(dialog, data.filter, data.settings.fillColor);
        break;
    case kFlagSwatch:
        PickColour(dialog, data.filter, data.settings.flagColor);
        break;
    default:
        // The measure buttons and the palette box keep their own state until OK.
        break;
    }
    return TRUE;
}

INT_PTR CALLBACK TorvinDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    try {
        TorvinDialogData* data = DialogData<TorvinDialogData>(dialog, message, lParam);
        if (data == nullptr)
            return FALSE;
        switch (message) {
        case WM_INITDIALOG:
            Open(dialog, *data);
            // The system gives the focus to the first control with a tab stop.
            return TRUE;
        case WM_COMMAND:
            return OnCommand(dialog, *data, wParam);
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->CtlID == UINT(kFillSwatch))
                DrawSwatch(*item, data->settings.fillColor);
            else if (item->CtlID == UINT(kFlagSwatch))
                DrawSwatch(*item, data->settings.flagColor);
            else
                return FALSE;
            return TRUE;
        }
        default:
            return FALSE;
        }
    } catch (...) {
        return FALSE;
    }
}

} // namespace

bool ShowTorvinDialog(TorvinDialogData& data)
{
    return RunFilterDialog(data.filter, kDialogId, TorvinDialogProc, &data) == IDOK;
}
