// No window system: the filter gets no parent window.
#include "host/HostWindow.h"

namespace pihost {

HostWindow::HostWindow() = default;
HostWindow::~HostWindow() = default;
bool HostWindow::IsMissingDisplay() const { return false; }

} // namespace pihost
