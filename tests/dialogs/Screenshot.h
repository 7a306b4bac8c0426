// Pictures of dialogs as Wine draws them, for the README.
#pragma once

#include <windows.h>

#include <string>

namespace dialogs {

// Saves what the display shows inside the window's frame, caption included, as a PNG.
// The window is painted as the active one and given time to reach the display first.
void SaveScreenshot(HWND window, const std::string& path);

} // namespace dialogs
