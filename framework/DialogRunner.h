// Running the modules' dialogs: the module that holds the templates and the modal loop.
// Windows shows the templates; elsewhere there are no windows, and the runner answers as
// if the user confirmed at once, so that the steps around a dialog run the same way.
#pragma once

#include <cstdint>

// A dialog procedure as the system calls it: the window, the message and its two
// parameters (HWND, UINT, WPARAM and LPARAM on Windows, which share this layout).
using DialogProc = intptr_t (*)(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// What RunModalDialog answers when the dialog cannot be created.
constexpr intptr_t kDialogFailed = -1;
// What the stand-in without windows answers: the OK button's id.
constexpr intptr_t kDialogConfirmed = 1;

// The module whose resources the dialogs come from. A null plug-in reference gives the
// handle the module was loaded with; so does any other, since every caller passes null.
void* ModuleInstance(void* pluginRef);

// Shows template `templateId` of `module` modally over `parent`, with `procedure` and
// `initialParameter`, and answers the value the dialog ended with, or kDialogFailed. A
// failed creation leaves the system's last error as the creation set it.
intptr_t RunModalDialog(void* module, int templateId, void* parent, DialogProc procedure,
                        intptr_t initialParameter);
