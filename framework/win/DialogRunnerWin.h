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

// Shows template `templateId` modally over `filter`'s host window, handing `data` (what the
// dialog edits) to `procedure` as its creation parameter.
inline INT_PTR RunFilterDialog(const CPSFilter& filter, int templateId, DLGPROC procedure, void* data)
{
    const HWND parent = reinterpret_cast<HWND>(filter.HostWindow());
    return RunModalDialog(static_cast<HINSTANCE>(ModuleInstance(nullptr)), templateId, parent, procedure,
                          reinterpret_cast<LPARAM>(data));
}

// The data a dialog was created with: kept in the window's user slot at WM_INITDIALOG, read
// from it for every later message. Null for the few messages that come before.
template <typename Data>
Data* DialogData(HWND dialog, UINT message, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return reinterpret_cast<Data*>(GetWindowLongPtrW(dialog, DWLP_USER));
}
