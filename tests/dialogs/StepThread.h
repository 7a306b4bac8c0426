// Runs one host step on a thread of its own, as a host's window thread would, so that the
// test's thread stays free to find and drive the modal dialogs the step opens.
#pragma once

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "DialogDriver.h"

namespace dialogs {

class StepThread {
public:
    // `limit` bounds every wait for the step: for its dialog, and for its return.
    explicit StepThread(std::function<void()> step, std::chrono::milliseconds limit = kWaitLimit);
    // Ends any dialog the step still shows and waits for it, so a failed test leaves no
    // window behind for the next one.
    ~StepThread();
    StepThread(const StepThread&) = delete;
    StepThread& operator=(const StepThread&) = delete;

    DWORD ThreadId() const { return threadId_; }
    bool HasReturned() const { return returned_; }

    // The step's dialog that takes input: the newest that is shown and enabled. Throws when
    // none shows in time or the step returns first.
    Dialog WaitForDialog() const;
    // A dialog the step shows over `owner`, once it is shown.
    Dialog WaitForNestedDialog(const Dialog& owner) const;
    // Waits for the step to return and passes on what it threw. When the limit passes
    // first, ends every dialog of the step's thread and throws DriverError.
    void Join();

private:
    Dialog WaitForDialogOtherThan(HWND other) const;
    void EndDialogs();

    std::chrono::milliseconds limit_;
    std::atomic<DWORD> threadId_{0};
    std::atomic<bool> returned_{false};
    std::exception_ptr thrown_;
    std::thread thread_;
};

} // namespace dialogs
