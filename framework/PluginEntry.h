// The module's entry point and the process-wide values every entry refreshes.
#pragma once

#include "hostapi/PluginInterface.h"

class CPSFilter;

extern "C" KORVANE_EXPORT void PluginMain(int16_t selector, void* record, intptr_t* data,
                                          int16_t* result);

// Supplied by each deliverable: a new filter object of its class, or null.
CPSFilter* NewFilterObject();

// The filter object serving the call in progress; null between runs. Dialog procedures
// reach the filter through it because the dialog system hands them no object.
CPSFilter* CurrentFilter();

// The module's own handle (an HINSTANCE on Windows), stored on every load notification
// of the system; dialogs load their templates through it. Null where there is none.
void* ModuleHandle();
void SetModuleHandle(void* module);

SPBasicSuite* BasicSuite();
const PSGetFileListSuite5* FileListSuite();
const PSGetPathSuite1* PathSuite();
