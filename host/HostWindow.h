// The host's own window: a hidden top-level window that owns the filter's dialogs, as a
// real host's main window does. The filter finds it in platformData.
#pragma once

#include <cstdint>

namespace pihost {

class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // The window's handle as platformData carries it; 0 where there are no windows or the
    // window could not be made.
    intptr_t Handle() const { return handle_; }
    // True where windows exist but none can be shown (Wine without an X display): a dialog
    // would never appear. The native build shows no windows and misses nothing.
    bool IsMissingDisplay() const;

private:
    intptr_t handle_ = 0;
};

} // namespace pihost
