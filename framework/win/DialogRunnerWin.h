// The dialog runner with the system's own types, for the dialogs in win/ folders.
#pragma once

#include <windows.h>

#include "framework/DialogRunner.h"

inline INT_PTR RunModalDialog(HINSTANCE module, int templateId, HWND parent, DLGPROC procedure,
                              LPARAM initialParameter)
{
    // DLGPROC and DialogProc take and return the same four pointer-sized values.
    return RunModalDialog(static_cast<void*>(module), templateId, static_cast<void*>(parent),
                          reinterpret_cast<DialogProc>(procedure), initialParameter);
}
