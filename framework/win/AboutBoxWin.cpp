// The About box: template 2101 of the module, its product name in a 28-point title font.
#include "framework/AboutBox.h"

#include <windows.h>

#include <cstring>

#include "DialogRunnerWin.h"
#include "WideText.h"
#include "framework/AboutBoxResources.h"
#include "framework/PSFilter.h"
#include "framework/PluginEntry.h"
#include "framework/ShellServices.h"

namespace {

// The title font: made when the box opens, deleted when it closes, null otherwise.
HFONT gTitleFont = nullptr;

// Item texts go through a buffer of 64 wide characters; a longer text is cut after 63,
// never inside a surrogate pair.
constexpr size_t kItemTextSize = 64;

void SetItemText(HWND dialog, int item, const char* utf8)
{
    wchar_t text[kItemTextSize] = {};
    const std::wstring wide = WideFromNarrow(utf8, CP_UTF8);
    size_t length = wide.size() < kItemTextSize ? wide.size() : kItemTextSize - 1;
    if (length < wide.size() && IS_HIGH_SURROGATE(wide[length - 1]))
        --length;
    std::memcpy(text, wide.data(), length * sizeof(wchar_t));
    SetDlgItemTextW(dialog, item, text);
}

void CreateTitleFont(HWND dialog)
{
    HDC screen = GetDC(nullptr);
    const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    gTitleFont = CreateFontW(-MulDiv(28, pixelsPerInch, 72), 0, 0, 0, 0, FALSE, FALSE, FALSE,
                             ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg");
    if (gTitleFont != nullptr)
        SendDlgItemMessageW(dialog, kAboutProductId, WM_SETFONT, WPARAM(gTitleFont), TRUE);
}

void DeleteTitleFont()
{
    if (gTitleFont != nullptr)
        DeleteObject(gTitleFont);
    gTitleFont = nullptr;
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) noexcept
{
    try {
        const CPSFilter* filter = CurrentFilter();
        switch (message) {
        case WM_INITDIALOG:
            CreateTitleFont(dialog);
            if (filter != nullptr) {
                SetItemText(dialog, kAboutProductId, filter->productName);
                SetItemText(dialog, kAboutVersionId, filter->versionText);
                SetItemText(dialog, kAboutNoticeId, filter->legalNotice);
            }
            return TRUE;
        case WM_COMMAND: {
            const int item = LOWORD(wParam);
            if (item == IDOK || item == IDCANCEL) {
                EndDialog(dialog, item);
                DeleteTitleFont();
                return TRUE;
            }
            if (item == kAboutWebButtonId) {
                if (filter != nullptr && filter->homeAddress != nullptr)
                    OpenWebAddress(filter->homeAddress);
                return TRUE;
            }
            return FALSE;
        }
        case WM_DESTROY:
            // A box the host closes without a command keeps no font either.
            DeleteTitleFont();
            return FALSE;
        default:
            return FALSE;
        }
    } catch (...) {
        return FALSE;
    }
}

} // namespace

void ShowAboutBox()
{
    RunFilterDialog(kAboutDialogId, AboutDialogProc);
}
