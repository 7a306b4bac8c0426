// The process-wide values of the module, one set per loaded module.
#include "PluginEntry.h"

namespace {

void* gModuleHandle = nullptr;
SPBasicSuite* gBasicSuite = nullptr;
const PSGetFileListSuite5* gFileListSuite = nullptr;
const PSGetPathSuite1* gPathSuite = nullptr;
CPSFilter* gCurrentFilter = nullptr;

} // namespace

CPSFilter* CurrentFilter() { return gCurrentFilter; }
void SetCurrentFilter(CPSFilter* filter) { gCurrentFilter = filter; }
void* ModuleHandle() { return gModuleHandle; }
void SetModuleHandle(void* module) { gModuleHandle = module; }
SPBasicSuite* BasicSuite() { return gBasicSuite; }
const PSGetFileListSuite5* FileListSuite() { return gFileListSuite; }
const PSGetPathSuite1* PathSuite() { return gPathSuite; }

// All three suites are replaced together, so a suite acquired on an earlier call never outlives a
// call that passes null.
void SetHostSuites(SPBasicSuite* basic, const PSGetFileListSuite5* fileList,
                   const PSGetPathSuite1* path)
{
    gBasicSuite = basic;
    gFileListSuite = fileList;
    gPathSuite = path;
}
