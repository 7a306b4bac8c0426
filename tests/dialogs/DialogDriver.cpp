#include "DialogDriver.h"

#include <commctrl.h>

#include <array>
#include <atomic>
#include <utility>

namespace dialogs {
namespace {

BOOL CALLBACK CollectDialog(HWND window, LPARAM found)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (std::wstring(className) == L"#32770" && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

std::string IdText(int id) { return "control " + std::to_string(id); }

// Holds keys down in the keyboard state of another thread's input queue for the life of
// the object. Attaching the two threads' input makes them share that state, which is what
// GetKeyState reads in the dialog's thread.
class HeldKeys {
public:
    HeldKeys(DWORD dialogThread, std::vector<int> keys)
        : self_(GetCurrentThreadId()), dialogThread_(dialogThread), keys_(std::move(keys))
    {
        if (!AttachThreadInput(self_, dialogThread_, TRUE))
            throw DriverError("cannot share the dialog thread's input state");
        Set(true);
    }
    ~HeldKeys()
    {
        Set(false);
        AttachThreadInput(self_, dialogThread_, FALSE);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    void Set(bool down)
    {
        std::array<BYTE, 256> state{};
        GetKeyboardState(state.data());
        for (int key : keys_)
            state[key] = down ? BYTE(state[key] | 0x80) : BYTE(state[key] & 0x7F);
        SetKeyboardState(state.data());
    }

    DWORD self_;
    DWORD dialogThread_;
    std::vector<int> keys_;
};

// The marker WaitUntilIdle posts to the dialog's thread, and whether that thread took it.
constexpr UINT kIdleMarker = WM_APP + 0x4B56;
std::atomic<bool> gMarkerTaken{false};

LRESULT CALLBACK WatchForMarker(int code, WPARAM removal, LPARAM message)
{
    const MSG* taken = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && taken->hwnd == nullptr && taken->message == kIdleMarker)
        gMarkerTaken = true;
    return CallNextHookEx(nullptr, code, removal, message);
}

// Removes the message hook on every path.
struct MessageHook {
    HHOOK hook;
    ~MessageHook() { UnhookWindowsHookEx(hook); }
};

} // namespace

std::vector<HWND> ThreadDialogs(DWORD threadId)
{
    std::vector<HWND> found;
    EnumThreadWindows(threadId, CollectDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool Dialog::IsOpen() const { return IsWindow(window_) && IsWindowVisible(window_); }

std::wstring Dialog::Caption() const
{
    std::wstring text(512, L'\0');
    const LRESULT length = Send(window_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

HWND Dialog::Item(int id) const
{
    HWND item = GetDlgItem(window_, id);
    if (item == nullptr)
        throw DriverError("the dialog has no " + IdText(id));
    return item;
}

std::wstring Dialog::Text(int id) const
{
    HWND item = Item(id);
    const LRESULT length = Send(item, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(size_t(length) + 1, L'\0');
    const LRESULT copied = Send(item, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(copied));
    return text;
}

void Dialog::SetText(int id, const std::wstring& text) const
{
    Send(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool Dialog::IsEnabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }

bool Dialog::IsChecked(int id) const { return Send(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Dialog::SetChecked(int id, bool checked) const
{
    if (IsChecked(id) != checked)
        Click(id);
    if (IsChecked(id) != checked)
        throw DriverError("clicking " + IdText(id) + " did not change its check");
}

std::vector<std::wstring> Dialog::ComboItems(int id) const
{
    HWND combo = Item(id);
    const LRESULT count = Send(combo, CB_GETCOUNT, 0, 0);
    std::vector<std::wstring> items;
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = Send(combo, CB_GETLBTEXTLEN, WPARAM(i), 0);
        std::wstring text(size_t(length > 0 ? length : 0) + 1, L'\0');
        const LRESULT copied = Send(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(size_t(copied > 0 ? copied : 0));
        items.push_back(text);
    }
    return items;
}

int Dialog::ComboSelection(int id) const { return int(Send(Item(id), CB_GETCURSEL, 0, 0)); }

void Dialog::SelectComboItem(int id, int index) const
{
    HWND combo = Item(id);
    if (Send(combo, CB_SETCURSEL, WPARAM(index), 0) != index)
        throw DriverError(IdText(id) + " has no item " + std::to_string(index));
    Send(window_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

int Dialog::TrackbarPosition(int id) const { return int(Send(Item(id), TBM_GETPOS, 0, 0)); }

void Dialog::MoveTrackbar(int id, int position, int scrollCode) const
{
    HWND trackbar = Item(id);
    Send(trackbar, TBM_SETPOS, TRUE, position);
    // Only the thumb's codes carry the position; the others leave it to the control.
    const bool isThumb = scrollCode == TB_THUMBTRACK || scrollCode == TB_THUMBPOSITION;
    Send(window_, WM_HSCROLL, MAKEWPARAM(scrollCode, isThumb ? position : 0), reinterpret_cast<LPARAM>(trackbar));
}

HWND Dialog::EnabledItem(int id) const
{
    HWND item = Item(id);
    if (!IsWindowEnabled(item))
        throw DriverError(IdText(id) + " is disabled and cannot be clicked");
    return item;
}

void Dialog::Click(int id, Modifier held) const
{
    HWND button = EnabledItem(id);
    if (held == Modifier::None) {
        Send(button, BM_CLICK, 0, 0);
        return;
    }
    const HeldKeys keys(GetWindowThreadProcessId(window_, nullptr),
                        held == Modifier::Ctrl ? std::vector<int>{VK_CONTROL, VK_LCONTROL}
                                               : std::vector<int>{VK_MENU, VK_LMENU});
    Send(button, BM_CLICK, 0, 0);
}

void Dialog::PostClick(int id) const
{
    if (!PostMessageW(EnabledItem(id), BM_CLICK, 0, 0))
        throw DriverError("cannot post a click to " + IdText(id));
}

void Dialog::PressKey(UINT virtualKey, int id) const
{
    HWND target = window_;
    if (id != 0) {
        // The dialog manager moves the focus before the key arrives: both go through the
        // dialog thread's queue in order.
        target = Item(id);
        if (!PostMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE))
            throw DriverError("cannot move the focus to " + IdText(id));
    } else {
        // The focused control takes the key; when the focus is not (or no longer) in this
        // dialog, the dialog itself does, so the key cannot land in another window.
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        const DWORD dialogThread = GetWindowThreadProcessId(window_, nullptr);
        if (GetGUIThreadInfo(dialogThread, &info) && info.hwndFocus != nullptr && IsChild(window_, info.hwndFocus))
            target = info.hwndFocus;
    }
    const UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    const LPARAM down = LPARAM(1 | (scanCode << 16));
    const LPARAM up = down | LPARAM(0xC0000000u);
    if (!PostMessageW(target, WM_KEYDOWN, virtualKey, down))
        throw DriverError("cannot post a key to the dialog");
    // The key may already have closed the dialog.
    PostMessageW(target, WM_KEYUP, virtualKey, up);
}

void Dialog::Command(int id, WORD notification) const
{
    Send(window_, WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(GetDlgItem(window_, id)));
}

void Dialog::WaitUntilClosed() const
{
    WaitUntil([this] { return !IsWindow(window_); }, "the dialog to close");
}

// A thread takes its posted messages in order, each handled before the next is taken, so
// once it takes a marker posted after the clicks and keys, they have all been handled. A
// message hook on the dialog's thread sees the marker taken. (A sent message would not do:
// sent messages are handled before any posted one.)
void Dialog::WaitUntilIdle() const
{
    const DWORD dialogThread = GetWindowThreadProcessId(window_, nullptr);
    gMarkerTaken = false;
    const MessageHook watch{SetWindowsHookExW(WH_GETMESSAGE, WatchForMarker, nullptr, dialogThread)};
    if (watch.hook == nullptr || !PostThreadMessageW(dialogThread, kIdleMarker, 0, 0))
        throw DriverError("cannot watch the dialog's thread for its messages");
    WaitUntil([] { return bool(gMarkerTaken); }, "the dialog's thread to handle what was posted to it");
}

LRESULT Dialog::Send(HWND target, UINT message, WPARAM wParam, LPARAM lParam) const
{
    DWORD_PTR result = 0;
    const UINT limitMs = UINT(kWaitLimit.count());
    if (!SendMessageTimeoutW(target, message, wParam, lParam, SMTO_NORMAL, limitMs, &result)) {
        const bool timedOut = GetLastError() == ERROR_TIMEOUT;
        throw DriverError("message " + std::to_string(message) +
                          (timedOut ? ": the dialog did not answer in time" : ": the window is gone"));
    }
    return LRESULT(result);
}

} // namespace dialogs
