// The main dialog on Windows: template 2109, modal over the host's window. The procedure
// only moves values between the controls and the rules of SarvelDialogRules.h; it changes
// the settings it was created with on OK alone.
#include "sarvel/SarvelDialog.h"

#include <windows.h>

#include <commctrl.h>

#include "framework/win/DialogRunnerWin.h"
#include "sarvel/SarvelDialogResources.h"
#include "sarvel/SarvelDialogRules.h"

namespace {

UINT FieldNumber(HWND dialog)
{
    // Text that is no number reads as 0.
    return GetDlgItemInt(dialog, kSarvelDepthFieldId, nullptr, FALSE);
}

void SetSliderPosition(HWND dialog, LPARAM position)
{
    SendDlgItemMessageW(dialog, kSarvelDepthSliderId, TBM_SETPOS, TRUE, position);
}

void OnOpening(HWND dialog, const SarvelSettings& params)
{
    CheckDlgButton(dialog, kSarvelWhiteBoxId, params.PaintsRemainderWhite() ? BST_CHECKED : BST_UNCHECKED);
    // The field's change notification runs the field rule at once, while the slider still
    // has the control's initial range; the slider takes the depth again below.
    SetDlgItemInt(dialog, kSarvelDepthFieldId, uint16_t(params.maxDepth), FALSE);
    SendDlgItemMessageW(dialog, kSarvelDepthSliderId, TBM_SETRANGE, TRUE,
                        MAKELPARAM(kDialogMinDepth, kDialogMaxDepth));
    // The slider holds a depth beyond its range at the nearer end.
    SetSliderPosition(dialog, params.maxDepth);
}

// Every notification of the field, a change above all. Rewriting the text notifies again;
// that second pass finds the number in range and only sets the same slider position.
void OnDepthField(HWND dialog)
{
    const DepthCorrection corrected = CorrectDepthField(FieldNumber(dialog));
    if (corrected.rewritesField)
        SetDlgItemInt(dialog, kSarvelDepthFieldId, UINT(corrected.depth), FALSE);
    SetSliderPosition(dialog, corrected.depth);
}

// The field follows the slider; its change notification then sets the slider to the
// position it already has.
void OnSliderScroll(HWND dialog, WPARAM wParam)
{
    switch (FieldSourceForScroll(LOWORD(wParam))) {
    case SliderFieldSource::ThumbPosition:
        SetDlgItemInt(dialog, kSarvelDepthFieldId, HIWORD(wParam), TRUE);
        break;
    case SliderFieldSource::SliderPosition:
        SetDlgItemInt(dialog, kSarvelDepthFieldId,
                      UINT(SendDlgItemMessageW(dialog, kSarvelDepthSliderId, TBM_GETPOS, 0, 0)), TRUE);
        break;
    case SliderFieldSource::None:
        break;
    }
}

// Answers TRUE for the dialog's opening, its commands and the slider's scrolling, FALSE
// for everything else, which the dialog manager handles (the close box becomes Cancel).
INT_PTR CALLBACK SarvelDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    try {
        SarvelSettings* settings = DialogData<SarvelSettings>(dialog, message, lParam);
        switch (message) {
        case WM_INITDIALOG:
            OnOpening(dialog, settings != nullptr ? *settings : SarvelSettings{});
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case IDOK:
                if (settings != nullptr)
                    StoreConfirmedSettings(*settings,
                                           IsDlgButtonChecked(dialog, kSarvelWhiteBoxId) == BST_CHECKED,
                                           FieldNumber(dialog));
                EndDialog(dialog, INT_PTR(wParam));
                break;
            case IDCANCEL: // also Escape and the close box
                EndDialog(dialog, INT_PTR(wParam));
                break;
            case kSarvelDepthFieldId:
                OnDepthField(dialog);
                break;
            default: // the box keeps its own check until OK
                break;
            }
            return TRUE;
        case WM_HSCROLL:
            OnSliderScroll(dialog, wParam);
            return TRUE;
        default:
            return FALSE;
        }
    } catch (...) {
        return FALSE;
    }
}

} // namespace

bool ShowSarvelDialog(const CPSFilter& filter, SarvelSettings& settings)
{
    // The slider's window class comes with the common controls, which a host need not have
    // loaded; without it the dialog could not be made.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    return RunFilterDialog(filter, kSarvelDialogId, SarvelDialogProc, &settings) == IDOK;
}
