// Without windows every dialog is confirmed at once, unseen.
#include "framework/DialogRunner.h"

#include "framework/PluginEntry.h"

void* ModuleInstance(void*) { return ModuleHandle(); }

intptr_t RunModalDialog(void*, int, void*, DialogProc, intptr_t) { return kDialogConfirmed; }
