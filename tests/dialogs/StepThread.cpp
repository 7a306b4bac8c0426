#include "StepThread.h"

#include <cstdio>
#include <cstdlib>

namespace dialogs {

StepThread::StepThread(std::function<void()> step, std::chrono::milliseconds limit) : limit_(limit)
{
    thread_ = std::thread([this, step = std::move(step)] {
        threadId_ = GetCurrentThreadId();
        try {
            step();
        } catch (...) {
            thrown_ = std::current_exception();
        }
        returned_ = true;
    });
    WaitUntil([this] { return threadId_ != 0; }, "the step's thread to start");
}

StepThread::~StepThread()
{
    if (!thread_.joinable())
        return;
    if (!returned_)
        EndDialogs();
    thread_.join();
}

Dialog StepThread::WaitForDialog() const { return WaitForDialogOtherThan(nullptr); }

Dialog StepThread::WaitForNestedDialog(const Dialog& owner) const { return WaitForDialogOtherThan(owner.Window()); }

// The thread's windows come in z-order, so the first dialog found is the newest.
Dialog StepThread::WaitForDialogOtherThan(HWND other) const
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            if (returned_)
                throw DriverError("the step returned without showing the dialog");
            for (HWND dialog : ThreadDialogs(threadId_))
                if (dialog != other && IsWindowEnabled(dialog)) {
                    found = dialog;
                    return true;
                }
            return false;
        },
        "the step's dialog", limit_);
    return Dialog(found);
}

void StepThread::Join()
{
    if (!thread_.joinable())
        return;
    try {
        WaitUntil([this] { return bool(returned_); }, "the step to return", limit_);
    } catch (const DriverError&) {
        EndDialogs();
        thread_.join();
        throw DriverError("the step's dialogs were still open after the time limit; they were ended");
    }
    thread_.join();
    if (thrown_)
        std::rethrow_exception(thrown_);
}

// Cancels every dialog of the step's thread, innermost first; one that ignores Cancel is
// ended outright. A step that still does not return leaves nothing to wait for: the test
// program stops with a message rather than hang.
void StepThread::EndDialogs()
{
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    for (int round = 0; !returned_; ++round) {
        for (HWND dialog : ThreadDialogs(threadId_)) {
            if (round >= 50)
                EndDialog(dialog, IDCANCEL);
            else if (round % 10 == 0)
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "dialog tests: a host step does not return even with its dialogs ended\n");
            std::fflush(stderr);
            std::_Exit(3);
        }
        Sleep(20);
    }
}

} // namespace dialogs
