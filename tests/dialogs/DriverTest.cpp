// The driver itself under Wine, on a probe dialog built in memory: the ways of driving a
// dialog that the filters' dialogs need and a plain SendMessage would get wrong (keys held
// during a click, trackbar scrolling, nested modal dialogs) and the time limit that keeps a
// stuck dialog from hanging the run.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "DialogDriver.h"
#include "StepThread.h"

namespace dialogs {
namespace {

constexpr int kProbeButton = 100;
constexpr int kNestedButton = 101;
constexpr int kTrackbar = 102;

// What the probe dialog saw, written on the step's thread and read on the test's.
struct ProbeLog {
    std::atomic<int> clicks{0};
    std::atomic<bool> ctrlHeld{false};
    std::atomic<bool> altHeld{false};
    // -1 means no WM_HSCROLL has arrived yet, since the handler only ever stores a scroll code of
    // 0 or more.
    std::atomic<int> scrollCode{-1};
    std::atomic<int> scrollPosition{-1};
    std::atomic<INT_PTR> nestedResult{0};
    // Plain bool: it is set before the step's thread starts the dialog and is only read there
    // afterwards.
    bool ignoresCancel = false;
};

// A dialog template in memory (DLGTEMPLATE followed by its items), so the probe needs no
// resource file.
class ProbeTemplate {
public:
    explicit ProbeTemplate(const wchar_t* caption)
    {
        Long(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        Long(0);
        // The first word written here is the item count, which starts at 0; each Begin adds one,
        // so the four items leave it at 4.
        countAt_ = words_.size();
        // Item count, x, y, cx and cy in dialog units, then a 0 word for no menu and a 0 word for
        // the default dialog class.
        words_.insert(words_.end(), {0, 10, 10, 220, 90, 0, 0});
        Text(caption);
        // A point size, then a face name, must follow the caption because the style includes
        // DS_SETFONT.
        words_.push_back(8);
        Text(L"MS Shell Dlg");
        // 0x0080 is the predefined atom of the Button class.
        Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 160, 70, 50, 14, IDOK, 0x0080, L"OK");
        Item(BS_PUSHBUTTON | WS_TABSTOP, 10, 70, 50, 14, kProbeButton, 0x0080, L"Probe");
        Item(BS_PUSHBUTTON | WS_TABSTOP, 70, 70, 50, 14, kNestedButton, 0x0080, L"Nested");
        Item(TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 10, 10, 200, 15, kTrackbar, TRACKBAR_CLASSW);
    }
    // Points into words_, so the ProbeTemplate must outlive the call that uses it; ShowProbe keeps
    // it on the stack for the whole modal loop.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    // Low word first, which is how a DWORD is laid out in memory on Windows.
    void Long(DWORD value) { words_.insert(words_.end(), {LOWORD(value), HIWORD(value)}); }
    void Text(const wchar_t* text)
    {
        for (; *text != 0; ++text)
            words_.push_back(*text);
        words_.push_back(0);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const wchar_t* text)
    {
        Begin(style, x, y, cx, cy, id);
        // 0xFFFF marks the class as an atom rather than a name.
        words_.insert(words_.end(), {0xFFFF, atom});
        Text(text);
        // Zero bytes of creation data.
        words_.push_back(0);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, const wchar_t* className)
    {
        Begin(style, x, y, cx, cy, id);
        Text(className);
        Text(L"");
        words_.push_back(0);
    }
    void Begin(DWORD style, short x, short y, short cx, short cy, WORD id)
    {
        // Words are two bytes long, so an odd count would start the next item two bytes short of a
        // 4-byte boundary.
        if (words_.size() % 2 != 0) // items start on a 4-byte boundary
            words_.push_back(0);
        Long(style | WS_CHILD | WS_VISIBLE);
        Long(0);
        words_.insert(words_.end(), {WORD(x), WORD(y), WORD(cx), WORD(cy), id});
        ++words_[countAt_];
    }

    std::vector<WORD> words_;
    size_t countAt_ = 0;
};

// Declared ahead because ProbeProc calls it for the Nested button.
INT_PTR ShowProbe(ProbeLog& log, HWND owner = nullptr);

INT_PTR CALLBACK ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that arrive before WM_INITDIALOG stores the pointer; those fall through to
    // FALSE without using it.
    auto* log = reinterpret_cast<ProbeLog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        // A range of 1 to 300 means pressing End moves the thumb to 300.
        SendDlgItemMessageW(dialog, kTrackbar, TBM_SETRANGE, TRUE, MAKELPARAM(1, 300));
        return TRUE;
    case WM_HSCROLL:
        log->scrollCode = LOWORD(wParam);
        // The high word carries the position only for thumb codes such as TB_THUMBPOSITION.
        log->scrollPosition = HIWORD(wParam);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kProbeButton:
            ++log->clicks;
            // GetKeyState reads this thread's keyboard state, where Click holds its modifier; a
            // negative value means the key is down.
            log->ctrlHeld = GetKeyState(VK_CONTROL) < 0;
            log->altHeld = GetKeyState(VK_MENU) < 0;
            return TRUE;
        case kNestedButton: {
            // Runs a second modal loop inside this WM_COMMAND handler, which stays unfinished
            // until the nested dialog ends; its own log keeps its clicks out of the outer count.
            ProbeLog nested;
            log->nestedResult = ShowProbe(nested, dialog);
            return TRUE;
        }
        case IDOK:
        case IDCANCEL:
            // With ignoresCancel, Escape or Cancel never ends the dialog, so the test has a stuck
            // dialog to end at the time limit.
            if (LOWORD(wParam) == IDCANCEL && log->ignoresCancel)
                return TRUE;
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
    }
    return FALSE;
}

INT_PTR ShowProbe(ProbeLog& log, HWND owner)
{
    ProbeTemplate probe(L"Probe");
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), probe.Get(), owner, ProbeProc,
                                   reinterpret_cast<LPARAM>(&log));
}

TEST(DialogDriver, ClickHoldsCtrlOrAltOnlyForTheDialogsThread)
{
    struct Case {
        const char* name;
        Modifier held;
        bool ctrl;
        bool alt;
    };
    const Case cases[] = {
        {"plain", Modifier::None, false, false},
        {"ctrl", Modifier::Ctrl, true, false},
        {"alt", Modifier::Alt, false, true},
        {"plain again: nothing stays held", Modifier::None, false, false},
    };
    ProbeLog log;
    StepThread step([&] { ShowProbe(log); });
    const Dialog probe = step.WaitForDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = log.clicks;
        probe.Click(kProbeButton, c.held);
        // Reading clicks straight after Click works because Click returns only once the dialog has
        // handled the click.
        EXPECT_EQ(log.clicks, before + 1);
        EXPECT_EQ(log.ctrlHeld, c.ctrl);
        EXPECT_EQ(log.altHeld, c.alt);
    }
    probe.Click(IDOK);
    step.Join();
}

TEST(DialogDriver, MovingTheTrackbarTellsTheDialog)
{
    ProbeLog log;
    StepThread step([&] { ShowProbe(log); });
    const Dialog probe = step.WaitForDialog();
    probe.MoveTrackbar(kTrackbar, 123);
    EXPECT_EQ(probe.TrackbarPosition(kTrackbar), 123);
    EXPECT_EQ(log.scrollCode, TB_THUMBPOSITION);
    EXPECT_EQ(log.scrollPosition, 123);

    probe.PressKey(VK_END, kTrackbar);
    // PressKey posts the key messages, so the position is read only once the thread has handled
    // them.
    probe.WaitUntilIdle();
    EXPECT_EQ(probe.TrackbarPosition(kTrackbar), 300);
    EXPECT_EQ(log.scrollCode, TB_ENDTRACK) << "releasing the key ends the move";
    probe.Click(IDOK);
    step.Join();
}

TEST(DialogDriver, FindsANestedModalDialogAndTheOwnerAgainAfterIt)
{
    ProbeLog log;
    INT_PTR result = 0;
    StepThread step([&] { result = ShowProbe(log); });
    const Dialog outer = step.WaitForDialog();
    // Click would wait for WM_COMMAND to finish, which happens only after the nested dialog
    // closes.
    outer.PostClick(kNestedButton);
    const Dialog nested = step.WaitForNestedDialog(outer);
    EXPECT_FALSE(IsWindowEnabled(outer.Window())) << "a modal dialog disables its owner";
    nested.PressKey(VK_ESCAPE);
    nested.WaitUntilClosed();
    // Waits for the outer handler to return, so nestedResult is written before it is read.
    outer.WaitUntilIdle();
    EXPECT_EQ(log.nestedResult, IDCANCEL);
    EXPECT_EQ(step.WaitForDialog().Window(), outer.Window());
    // Return activates the default push button, OK, which ends the dialog with IDOK.
    outer.PressKey(VK_RETURN);
    step.Join();
    EXPECT_EQ(result, IDOK);
}

TEST(DialogDriver, AStuckDialogIsEndedAtTheTimeLimit)
{
    ProbeLog log;
    log.ignoresCancel = true;
    StepThread step([&] { ShowProbe(log); }, std::chrono::milliseconds(500));
    step.WaitForDialog();
    // The dialog ignores Escape, so Join must throw at the 500 ms limit, and the step's call must
    // have returned by then.
    EXPECT_THROW(step.Join(), DriverError);
    EXPECT_TRUE(step.HasReturned());
}

} // namespace
} // namespace dialogs
