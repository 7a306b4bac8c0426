// The exported generic dialog procedure and the dialog objects it drives. A dialog run
// through PIDialog::RunModal reaches its object through GenericProc, which keeps one open
// dialog at a time; PIAboutBox is the About box of that kind.
#pragma once

#include <windows.h>

#include <cstdint>

class PIDialog {
public:
    PIDialog() = default;
    virtual ~PIDialog() = default;
    PIDialog(const PIDialog&) = delete;
    PIDialog& operator=(const PIDialog&) = delete;

    virtual void OnInitDialog() {}
    virtual void OnCommand(int item) { (void)item; }
    virtual void OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        (void)message;
        (void)wParam;
        (void)lParam;
    }
    // Runs template `templateId` modally over the active window with GenericProc and this
    // object; answers the dialog's value. `name` is not used.
    virtual INT_PTR RunModal(void* pluginRef, const char* name, int16_t templateId);

    // Members, in this order.
    int16_t templateId = 0;
    HWND window = nullptr; // set when the dialog opens
    void* pluginRef = nullptr;
};

class PIAboutBox : public PIDialog {
public:
    // Item 3 shows the string resource of the template's id.
    void OnInitDialog() override;
    // Items 4 and 5 hold web addresses without their scheme; the host's browser opens them.
    void OnCommand(int item) override;
    // Escape, Return or a click anywhere closes the box.
    void OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

extern "C" KORVANE_EXPORT INT_PTR CALLBACK GenericProc(HWND dialog, UINT message, WPARAM wParam,
                                                       LPARAM lParam);
