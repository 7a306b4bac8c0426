// The main dialog on Windows: template 2111, modal over the host's window. The procedure
// moves values between the number fields and the rules of CloseGapsDialogRules.h, and shows
// the preview those rules make on a worker thread a moment after the last change; it changes
// the settings it was created with on OK alone.
#include "closegaps/CloseGapsDialog.h"

#include <windows.h>

#include <cstring>

#include "closegaps/CloseGapsDialogResources.h"
#include "closegaps/CloseGapsDialogRules.h"
#include "framework/SettingsFilter.h"
#include "framework/win/DialogRunnerWin.h"

namespace {

// The preview is asked for this long after the last change, so that typing a number finds
// the closures of a whole page once, not once a keystroke.
constexpr UINT_PTR kRedrawTimer = 1;
constexpr UINT kRedrawDelayMs = 200;

// Posted by the worker when a preview is made; wParam holds its generation.
constexpr UINT kPreviewMadeMessage = WM_APP + 1;

struct DialogState {
    explicit DialogState(CloseGapsDialogData& data)
        : data(data), shown(data.settings), worker([this](uint32_t generation) {
              PostMessageW(window, kPreviewMadeMessage, WPARAM(generation), 0);
          })
    {
    }

    CloseGapsDialogData& data;
    CloseGapsParams shown; // the fields' settings, corrected
    // Set at the opening, before the first request; the worker is stopped when the window
    // goes, so it never posts to a window that is gone.
    HWND window = nullptr;
    PreviewWorker worker; // last: stopped before the rest goes
};

UINT FieldNumber(HWND dialog, int id)
{
    // Text that is no number reads as 0.
    return GetDlgItemInt(dialog, id, nullptr, FALSE);
}

void ReplacePreview(HWND dialog, HBITMAP bitmap)
{
    const auto old = reinterpret_cast<HBITMAP>(
        SendDlgItemMessageW(dialog, kCloseGapsPreviewId, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    if (old != nullptr && old != bitmap)
        DeleteObject(old);
}

HBITMAP MakeBitmap(const PreviewPicture& picture)
{
    if (picture.width <= 0 || picture.height <= 0)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr)
        std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(uint32_t));
    return bitmap;
}

// Asks the worker for the closures of the shown settings drawn over the page, fitted into
// the preview's box; the search under way, if any, stops.
void Redraw(HWND dialog, DialogState& state)
{
    const CloseGapsDialogData& data = state.data;
    RECT box{};
    GetClientRect(GetDlgItem(dialog, kCloseGapsPreviewId), &box);
    PreviewRequest request;
    request.page = data.page;
    request.channelCount = data.channelCount;
    request.imageMode = data.imageMode;
    request.settings = state.shown;
    request.maxWidth = box.right - box.left - 4;
    request.maxHeight = box.bottom - box.top - 4;
    SetDlgItemTextA(dialog, kCloseGapsCountId, kFindingGapsText);
    state.worker.Request(request);
}

// Shows a preview the worker made, unless the settings changed since it was asked for.
void OnPreviewMade(HWND dialog, DialogState& state, uint32_t generation)
{
    PreviewResult made;
    if (!state.worker.Take(generation, made))
        return;
    ReplacePreview(dialog, MakeBitmap(made.picture));
    SetDlgItemTextA(dialog, kCloseGapsCountId, ClosureCountText(made.closureCount).c_str());
}

// A field's change: it corrects itself by the table (rewriting the text notifies again, and
// that second pass finds the number in range), and the preview is drawn again soon; the
// count no longer holds for the fields from now on.
void OnField(HWND dialog, DialogState& state, int id)
{
    const FieldCorrection corrected = CorrectField<CloseGapsParams>(id, FieldNumber(dialog, id));
    if (corrected.rewritesField)
        SetDlgItemInt(dialog, id, UINT(corrected.value), FALSE);
    if (ShownNumber(state.shown, id) != corrected.value) {
        SetShownNumber(state.shown, id, corrected.value);
        SetDlgItemTextA(dialog, kCloseGapsCountId, kFindingGapsText);
        SetTimer(dialog, kRedrawTimer, kRedrawDelayMs, nullptr);
    }
}

void OnOpening(HWND dialog, DialogState& state)
{
    state.window = dialog;
    for (const int32_t id : kCloseGapsFields) {
        // The field's change notification corrects it at once.
        SetDlgItemInt(dialog, id, UINT(ShownNumber(state.data.settings, id)), FALSE);
        OnField(dialog, state, id);
    }
    KillTimer(dialog, kRedrawTimer);
    Redraw(dialog, state);
}

// Answers TRUE for the dialog's opening, its commands, its timer and the worker's message,
// FALSE for everything else, which the dialog manager handles (the close box becomes
// Cancel). OK and Cancel end the dialog at once, a search under way or not: the search
// stops when the window goes.
INT_PTR CALLBACK CloseGapsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    try {
        DialogState* state = DialogData<DialogState>(dialog, message, lParam);
        if (state == nullptr)
            return FALSE;
        switch (message) {
        case WM_INITDIALOG:
            OnOpening(dialog, *state);
            return TRUE;
        case WM_TIMER:
            if (wParam != kRedrawTimer)
                return FALSE;
            KillTimer(dialog, kRedrawTimer);
            Redraw(dialog, *state);
            return TRUE;
        case kPreviewMadeMessage:
            OnPreviewMade(dialog, *state, uint32_t(wParam));
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case IDOK:
                for (const int32_t id : kCloseGapsFields)
                    SetShownNumber(state->data.settings, id, ShownNumber(state->shown, id));
                EndDialog(dialog, INT_PTR(wParam));
                break;
            case IDCANCEL: // also Escape and the close box
                EndDialog(dialog, INT_PTR(wParam));
                break;
            case kCloseGapsMaxGapFieldId:
            case kCloseGapsLineLevelFieldId:
            case kCloseGapsMinAreaFieldId:
                if (HIWORD(wParam) == EN_CHANGE)
                    OnField(dialog, *state, LOWORD(wParam));
                break;
            default:
                break;
            }
            return TRUE;
        case WM_DESTROY:
            // The page goes with the step, so the search must end first. The wait lasts until
            // the engine next looks at the stop (a tenth of a second at most on a page
            // of A4 at 600 dpi); EndDialog has hidden the dialog already.
            state->worker.Stop();
            KillTimer(dialog, kRedrawTimer);
            ReplacePreview(dialog, nullptr);
            return FALSE;
        default:
            return FALSE;
        }
    } catch (...) {
        return FALSE;
    }
}

} // namespace

bool ShowCloseGapsDialog(CloseGapsDialogData& data)
{
    // The state's worker is stopped by the time this returns, whatever became of the window:
    // the page is the host's for this step only.
    DialogState state(data);
    return RunFilterDialog(data.filter, kCloseGapsDialogId, CloseGapsDialogProc, &state) == IDOK;
}
