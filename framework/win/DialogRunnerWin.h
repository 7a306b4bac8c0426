// The dialog runner with the system's own types, for the dialogs in win/ folders.
#pragma once

#include <windows.h>

#include "framework/DialogRunner.h"
#include "framework/PSFilter.h"
#include "framework/PluginEntry.h"

inline INT_PTR RunModalDialog(HINSTANCE module, int templateId, HWND parent, DLGPROC procedure,
                              LPARAM initialParameter)
{
    // DLGPROC and DialogProc take and return the same four pointer-sized values.
    return RunModalDialog(static_cast<void*>(module), templateId, static_cast<void*>(parent),
                          reinterpret_cast<DialogProc>(procedure), initialParameter);
}

// Shows template `templateId` of this module modally over the host's window of the current
// filter's step (none outside a step), with `procedure` and 0 as the initial parameter.
inline INT_PTR RunFilterDialog(int templateId, DLGPROC procedure)
{
    const CPSFilter* filter = CurrentFilter();
    const HWND parent = reinterpret_cast<HWND>(filter != nullptr ? filter->HostWindow() : 0);
    return RunModalDialog(static_cast<HINSTANCE>(ModuleInstance(nullptr)), templateId, parent, procedure, 0);
}
