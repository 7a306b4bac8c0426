/*
 * Drives PIDialog objects as modal dialogs: RunModal stores the template id and plug-in reference,
 * then hands the object itself to GenericProc as the creation parameter. At WM_INITDIALOG
 * GenericProc places the dialog over its parent, keeps the object in gOpenDialog and gives it the
 * window. It then forwards commands and other messages to the object's virtual handlers until
 * WM_DESTROY clears gOpenDialog.
 */
#include "GenericDialog.h"

#include <string>

#include "DialogRunnerWin.h"
#include "framework/DialogPlacement.h"
#include "framework/PluginEntry.h"

namespace {

// The dialog object of the dialog that is open; null otherwise.
PIDialog* gOpenDialog = nullptr;

// Buffer length in characters for the About box texts; a longer text is cut to 255 characters plus
// the terminator.
constexpr int kTextSize = 256;

void PlaceOverParent(HWND dialog)
{
    RECT bounds{};
    GetWindowRect(dialog, &bounds);
    HWND parent = GetParent(dialog);
    if (parent == nullptr)
        parent = GetDesktopWindow();
    RECT client{};
    GetClientRect(parent, &client);
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    MapWindowPoints(parent, nullptr, corners, 2);
    const bool hasSystemMenu = (GetWindowLongW(dialog, GWL_STYLE) & WS_SYSMENU) != 0;
    // PlaceDialog picks the top-left corner from the parent's client area in screen coordinates,
    // the dialog's size, the caption button width and the screen size.
    const ScreenPoint at = PlaceDialog(
        ScreenRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y},
        bounds.right - bounds.left, bounds.bottom - bounds.top, GetSystemMetrics(SM_CXSIZE),
        hasSystemMenu, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

INT_PTR PIDialog::RunModal(void* reference, const char*, int16_t id)
{
    templateId = id;
    pluginRef = reference;
    return RunModalDialog(ModuleInstance(reference), id, GetActiveWindow(), GenericProc,
                          reinterpret_cast<LPARAM>(this));
}

void PIAboutBox::OnInitDialog()
{
    wchar_t text[kTextSize] = {};
    // The template id is widened without sign extension before it is used as the string id, so a
    // negative id such as -1 asks for string 65535, not a huge value.
    LoadStringW(ModuleInstance(pluginRef), UINT(uint16_t(templateId)), text, kTextSize);
    SetDlgItemTextW(window, 3, text);
}

void PIAboutBox::OnCommand(int item)
{
    if (item != 4 && item != 5)
        return;
    char text[kTextSize] = {};
    GetDlgItemTextA(window, item, text, kTextSize);
    // Without the host's file-list suite or its BrowseUrl entry, a click on items 4 or 5 does
    // nothing.
    const PSGetFileListSuite5* fileList = FileListSuite();
    if (fileList != nullptr && fileList->BrowseUrl != nullptr)
        fileList->BrowseUrl((std::string("http://") + text).c_str());
}

void PIAboutBox::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    if ((message == WM_CHAR && (wParam == 27 || wParam == 13)) || message == WM_LBUTTONDOWN)
        EndDialog(window, 0);
}

extern "C" KORVANE_EXPORT INT_PTR CALLBACK GenericProc(HWND dialog, UINT message, WPARAM wParam,
                                                       LPARAM lParam)
{
    try {
        switch (message) {
        case WM_INITDIALOG:
            PlaceOverParent(dialog);
            gOpenDialog = reinterpret_cast<PIDialog*>(lParam);
            if (gOpenDialog == nullptr)
                return FALSE;
            gOpenDialog->window = dialog;
            gOpenDialog->OnInitDialog();
            return TRUE;
        case WM_COMMAND: {
            const int item = LOWORD(wParam);
            // The object sees every command first, OK and Cancel included, before the dialog is
            // ended.
            if (gOpenDialog != nullptr)
                gOpenDialog->OnCommand(item);
            // Only a click ends the dialog, not another notification from OK or Cancel.
            if ((item == IDOK || item == IDCANCEL) && HIWORD(wParam) == 0)
                EndDialog(dialog, item);
            return TRUE;
        }
        case WM_DESTROY:
            gOpenDialog = nullptr;
            return FALSE;
        default:
            // Not handled: the dialog manager's own handling follows. Passing the message to
            // the default window procedure instead would let the close box destroy the
            // dialog without ending it, and the host's window would stay disabled.
            if (gOpenDialog != nullptr)
                gOpenDialog->OnMessage(message, wParam, lParam);
            return FALSE;
        }
    } catch (...) {
        // No exception may reach the dialog manager; any one turns into an unhandled message.
        return FALSE;
    }
}
