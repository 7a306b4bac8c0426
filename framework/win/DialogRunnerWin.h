// Running the modules' dialogs, for the dialogs in win/ folders: the module that holds the
// templates and the modal loop. Only Windows has dialogs; no portable code runs one.
#pragma once

#include <windows.h>

#include "framework/PSFilter.h"
#include "framework/PluginEntry.h"

// The module whose resources the dialogs come from. A null plug-in reference gives the
// handle the module was loaded with; so does any other, since every caller passes null.
HINSTANCE ModuleInstance(void* pluginRef);

// Shows template `templateId` of `module` modally over `parent`, with `procedure` and
// `initialParameter`, and answers the value the dialog ended with, or -1 when it cannot be
// created. A failed creation leaves the system's last error as the creation set it.
INT_PTR RunModalDialog(HINSTANCE module, int templateId, HWND parent, DLGPROC procedure,
                       LPARAM initialParameter);

// Shows template `templateId` of this module modally over the host's window of the current
// filter's step (none outside a step), with `procedure` and 0 as the initial parameter.
inline INT_PTR RunFilterDialog(int templateId, DLGPROC procedure)
{
    const CPSFilter* filter = CurrentFilter();
    const HWND parent = reinterpret_cast<HWND>(filter != nullptr ? filter->HostWindow() : 0);
    return RunModalDialog(ModuleInstance(nullptr), templateId, parent, procedure, 0);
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
