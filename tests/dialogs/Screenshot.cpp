#include "Screenshot.h"

#include "DialogDriver.h"
#include "host/Document.h"

namespace dialogs {
namespace {

// Releases the screen's device context and the copy's objects on every path.
struct ScreenCopy {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = nullptr;
    ~ScreenCopy()
    {
        DeleteDC(memory);
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        ReleaseDC(nullptr, screen);
    }
};

} // namespace

void SaveScreenshot(HWND window, const std::string& path)
{
    // The dialog is the active window, but without a window manager Wine never gets the
    // display's input focus for it and paints its caption as inactive; have it paint the
    // frame a user sees. The frame reaches the display a moment after the window's thread
    // has painted it.
    DWORD_PTR ignored;
    const UINT limitMs = UINT(kWaitLimit.count());
    SendMessageTimeoutW(window, WM_NCACTIVATE, TRUE, 0, SMTO_NORMAL, limitMs, &ignored);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, limitMs, &ignored);
    Sleep(500);

    RECT frame{};
    if (!GetWindowRect(window, &frame))
        throw DriverError("the window to picture is gone");
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;

    ScreenCopy copy;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    copy.bitmap = CreateDIBSection(copy.memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (copy.bitmap == nullptr)
        throw DriverError("cannot make a bitmap for the picture");
    SelectObject(copy.memory, copy.bitmap);
    if (!BitBlt(copy.memory, 0, 0, width, height, copy.screen, frame.left, frame.top, SRCCOPY))
        throw DriverError("cannot copy the window from the display");
    GdiFlush();

    pihost::Document picture;
    picture.width = width;
    picture.height = height;
    picture.planes = 3;
    picture.pixels.resize(size_t(width) * height * 3);
    const auto* source = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        // The bitmap holds blue, green, red and an unused byte.
        picture.pixels[i * 3 + 0] = source[i * 4 + 2];
        picture.pixels[i * 3 + 1] = source[i * 4 + 1];
        picture.pixels[i * 3 + 2] = source[i * 4 + 0];
    }
    std::string error;
    if (!pihost::WriteDocument(path, picture, error))
        throw DriverError("cannot write " + path + ": " + error);
}

} // namespace dialogs
