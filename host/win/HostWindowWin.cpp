#include "host/HostWindow.h"

#include <windows.h>

namespace pihost {

HostWindow::HostWindow()
{
    // A plain static window of the system's own class: it only owns, it never shows.
    const HWND window = CreateWindowExW(0, L"STATIC", L"pihost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                        CW_USEDEFAULT, 640, 480, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    handle_ = reinterpret_cast<intptr_t>(window);
}

bool HostWindow::IsMissingDisplay() const { return handle_ == 0; }

HostWindow::~HostWindow()
{
    if (handle_ != 0)
        DestroyWindow(reinterpret_cast<HWND>(handle_));
}

} // namespace pihost
