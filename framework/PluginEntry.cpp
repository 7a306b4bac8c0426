// PluginMain: keeps the filter object in the host's data slot between the steps of a run
// and turns every exception into filterBadParameters, so nothing escapes into the host.
#include "PluginEntry.h"

#include "PSFilter.h"

namespace {

// Process-wide values. The host never calls the entry point concurrently, so they need
// no lock; worker threads never read them.
void* gModuleHandle = nullptr;
SPBasicSuite* gBasicSuite = nullptr;
const PSGetFileListSuite5* gFileListSuite = nullptr;
const PSGetPathSuite1* gPathSuite = nullptr;
CPSFilter* gCurrentFilter = nullptr;

void AcquireSuites(SPBasicSuite* basic)
{
    // Never keep a pointer from an earlier call: a suite is what this host hands out now.
    gFileListSuite = nullptr;
    gPathSuite = nullptr;
    if (basic->AcquireSuite == nullptr)
        return;
    const void* suite = nullptr;
    if (basic->AcquireSuite(kPSGetFileListSuite, kPSGetFileListSuiteVersion5, &suite) != kSPNoError)
        return;
    gFileListSuite = static_cast<const PSGetFileListSuite5*>(suite);
    suite = nullptr;
    if (basic->AcquireSuite(kPSGetPathSuite, kPSGetPathSuiteVersion1, &suite) == kSPNoError)
        gPathSuite = static_cast<const PSGetPathSuite1*>(suite);
}

void ReleaseFilter(intptr_t* data)
{
    delete reinterpret_cast<CPSFilter*>(*data);
    *data = 0;
    gCurrentFilter = nullptr;
}

} // namespace

CPSFilter* CurrentFilter() { return gCurrentFilter; }
void* ModuleHandle() { return gModuleHandle; }
void SetModuleHandle(void* module) { gModuleHandle = module; }
SPBasicSuite* BasicSuite() { return gBasicSuite; }
const PSGetFileListSuite5* FileListSuite() { return gFileListSuite; }
const PSGetPathSuite1* PathSuite() { return gPathSuite; }

extern "C" KORVANE_EXPORT void PluginMain(int16_t selector, void* record, intptr_t* data,
                                          int16_t* result)
{
    const bool isAbout = selector == filterSelectorAbout;
    auto* about = isAbout ? static_cast<AboutRecord*>(record) : nullptr;
    auto* filter = isAbout ? nullptr : static_cast<FilterRecord*>(record);

    gBasicSuite = isAbout ? about->sSPBasic : filter->sSPBasic;
    if (gBasicSuite == nullptr) {
        *result = filterBadParameters;
        return;
    }

    try {
        AcquireSuites(gBasicSuite);

        gCurrentFilter = reinterpret_cast<CPSFilter*>(*data);
        if (gCurrentFilter == nullptr) {
            gCurrentFilter = NewFilterObject();
            *data = reinterpret_cast<intptr_t>(gCurrentFilter);
            if (gCurrentFilter == nullptr) {
                *result = filterBadParameters;
                return;
            }
            gCurrentFilter->filterRecord = filter;
            gCurrentFilter->aboutRecord = about;
        }

        *result = gCurrentFilter->Dispatch(selector);

        if (isAbout || selector == filterSelectorFinish || *result != noErr)
            ReleaseFilter(data);
    } catch (...) {
        // The object that threw may hold half-done state and the record pointers of its
        // creation; releasing it keeps a later call from running on stale pointers.
        *result = filterBadParameters;
        ReleaseFilter(data);
    }
}
