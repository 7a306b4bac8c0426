// The module's entry point and the process-wide values every entry refreshes.
#pragma once

#include "hostapi/PluginInterface.h"

class CPSFilter;

extern "C" KORVANE_EXPORT void PluginMain(int16_t selector, void* record, intptr_t* data,
                                          int16_t* result);

// Supplied by each deliverable: a new filter object of its class, or null.
CPSFilter* NewFilterObject();

// The process-wide values (ProcessValues.cpp, apart from the entry point so that code
// reading them does not pull the entry point in). The host never calls the entry point
// concurrently, so they need no lock; worker threads never read them.

// The filter object serving the call in progress; null between runs. The About box reaches
// the filter's texts through it; the settings dialogs get what they edit at creation.
CPSFilter* CurrentFilter();
void SetCurrentFilter(CPSFilter* filter);

// The module's own handle (an HINSTANCE on Windows), stored on every load notification
// of the system; dialogs load their templates through it. Null where there is none.
void* ModuleHandle();
void SetModuleHandle(void* module);

// The host's basic suite and the two suites acquired through it (null when missing).
SPBasicSuite* BasicSuite();
const PSGetFileListSuite5* FileListSuite();
const PSGetPathSuite1* PathSuite();
void SetHostSuites(SPBasicSuite* basic, const PSGetFileListSuite5* fileList,
                   const PSGetPathSuite1* path);
