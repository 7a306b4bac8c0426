// Drives the modal dialogs of another thread by control id, as a user would, from the test's
// own thread. Every call to the dialog's thread has a time limit, so a dialog that stops
// answering fails the test instead of hanging it; failures throw DriverError.
#pragma once

#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace dialogs {

// How long one wait or one message to a dialog may take. Generous: the machines that run
// the tests are shared, and the first window of a Wine session takes seconds.
constexpr std::chrono::milliseconds kWaitLimit{20000};

struct DriverError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keys held down while a control is clicked.
enum class Modifier { None, Ctrl, Alt };

// The visible dialogs (window class #32770) of one thread, in the system's window order.
// Tests running at the same time see each other's windows, so dialogs are found by the
// thread that runs them, never by caption.
std::vector<HWND> ThreadDialogs(DWORD threadId);

// Polls `condition` every few milliseconds until it holds; throws DriverError naming `what`
// when `limit` passes first.
template <typename Condition>
void WaitUntil(Condition condition, const char* what, std::chrono::milliseconds limit = kWaitLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw DriverError(std::string("timed out waiting for ") + what);
        Sleep(10);
    }
}

// One open dialog of another thread.
class Dialog {
public:
    explicit Dialog(HWND window) : window_(window) {}

    HWND Window() const { return window_; }
    // Whether the dialog still exists and shows.
    bool IsOpen() const;
    std::wstring Caption() const;

    // The control with this id; throws when the dialog has none.
    HWND Item(int id) const;

    std::wstring Text(int id) const;
    // Sets the text as typing would leave it: an edit field tells the dialog of the change.
    void SetText(int id, const std::wstring& text) const;
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    // Clicks a check box or radio button when its state differs from `checked`.
    void SetChecked(int id, bool checked) const;

    std::vector<std::wstring> ComboItems(int id) const;
    int ComboSelection(int id) const;
    // Selects an item and tells the dialog, as choosing it from the list does.
    void SelectComboItem(int id, int index) const;

    int TrackbarPosition(int id) const;
    // Moves the thumb and tells the dialog with the scroll code a user's drag ends with.
    // TBM_SETPOS alone sends no WM_HSCROLL.
    void MoveTrackbar(int id, int position, int scrollCode = 4 /* TB_THUMBPOSITION */) const;

    // Clicks an enabled button and returns when the dialog has handled the click. Ctrl or
    // Alt are held in the keyboard state of the dialog's thread only: input sent to the
    // display would reach every test running at the same time.
    void Click(int id, Modifier held = Modifier::None) const;
    // Clicks without waiting, for a button that opens a nested modal dialog; wait for that
    // one with StepThread::WaitForNestedDialog.
    void PostClick(int id) const;
    // Presses and releases a key in control `id`, which takes the focus first, or else in
    // the focused control, through the dialog's message loop (Escape and Return reach the
    // dialog manager this way, Page Down and End a trackbar).
    void PressKey(UINT virtualKey, int id = 0) const;
    // Sends WM_COMMAND with a control id and notification code, as the control would.
    void Command(int id, WORD notification) const;

    // Returns when the window is destroyed; a dialog is destroyed after its procedure ended
    // it, just before the call that showed it returns.
    void WaitUntilClosed() const;
    // Returns when the dialog's thread has handled every click and key posted to it so far
    // and takes messages again, so that whatever they started (a nested dialog that has
    // closed, say) has finished.
    void WaitUntilIdle() const;

    // SendMessageTimeout to the dialog or one of its controls; throws when it times out.
    LRESULT Send(HWND target, UINT message, WPARAM wParam, LPARAM lParam) const;

private:
    // The control with this id; throws when it is disabled, as a user cannot click it.
    HWND EnabledItem(int id) const;

    HWND window_;
};

} // namespace dialogs
