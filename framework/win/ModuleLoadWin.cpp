// The system's load notification: the module keeps its own handle for its resources.
#include <windows.h>

#include "framework/PluginEntry.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    SetModuleHandle(instance);
    (void)reason;
    return TRUE;
}
