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
