// PluginMain: keeps the filter object in the host's data slot between the steps of a run
// and turns every exception into filterBadParameters, so nothing escapes into the host.
#include "PluginEntry.h"

#include "HandleServices.h"
#include "PSFilter.h"

namespace {

void AcquireSuites(SPBasicSuite* basic)
{
    // Never keep a pointer from an earlier call: a suite is what this host hands out now.
    // Many hosts pass no basic suite at all; it only serves the host's presets folder, so
    // the filter runs without it.
    SetHostSuites(basic, nullptr, nullptr);
    if (basic == nullptr || basic->AcquireSuite == nullptr)
        return;
    const void* suite = nullptr;
    if (basic->AcquireSuite(kPSGetFileListSuite, kPSGetFileListSuiteVersion5, &suite) != kSPNoError)
        return;
    const auto* fileList = static_cast<const PSGetFileListSuite5*>(suite);
    suite = nullptr;
    const PSGetPathSuite1* path = nullptr;
    if (basic->AcquireSuite(kPSGetPathSuite, kPSGetPathSuiteVersion1, &suite) == kSPNoError)
        path = static_cast<const PSGetPathSuite1*>(suite);
    SetHostSuites(basic, fileList, path);
}

void ReleaseFilter(intptr_t* data)
{
    delete reinterpret_cast<CPSFilter*>(*data);
    *data = 0;
    SetCurrentFilter(nullptr);
    ForgetRequestedSizes();
}

} // namespace

extern "C" KORVANE_EXPORT void PluginMain(int16_t selector, void* record, intptr_t* data,
                                          int16_t* result)
{
    const bool isAbout = selector == filterSelectorAbout;
    auto* about = isAbout ? static_cast<AboutRecord*>(record) : nullptr;
    auto* filter = isAbout ? nullptr : static_cast<FilterRecord*>(record);

    if (record == nullptr || data == nullptr) {
        *result = filterBadParameters;
        return;
    }

    try {
        AcquireSuites(isAbout ? about->sSPBasic : filter->sSPBasic);

        CPSFilter* current = reinterpret_cast<CPSFilter*>(*data);
        SetCurrentFilter(current);
        if (current == nullptr) {
            current = NewFilterObject();
            *data = reinterpret_cast<intptr_t>(current);
            SetCurrentFilter(current);
            if (current == nullptr) {
                *result = filterBadParameters;
                return;
            }
        }
        // A host may hand every step a record of its own and free the last one: the object,
        // which lives from the parameters step to the finish step, works on this call's.
        if (filter != nullptr)
            current->filterRecord = filter;
        if (about != nullptr)
            current->aboutRecord = about;

        *result = current->Dispatch(selector);

        if (isAbout || selector == filterSelectorFinish || *result != noErr)
            ReleaseFilter(data);
    } catch (...) {
        // The object that threw may hold half-done state and the record pointers of its
        // creation; releasing it keeps a later call from running on stale pointers.
        *result = filterBadParameters;
        ReleaseFilter(data);
    }
}
