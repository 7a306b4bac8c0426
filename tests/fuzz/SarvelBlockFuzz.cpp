// libFuzzer target for the parameter block the host hands back to Sarvel: any bytes, of any
// length, as the block of a run that takes its settings from it, on one and on two workers.
#include <new>

#include "FilterFuzz.h"
#include "framework/PluginEntry.h"
#include "sarvel/SarvelFilter.h"

namespace {
int32_t gWorkers = 1;
}

CPSFilter* NewFilterObject()
{
    auto* filter = new (std::nothrow) CSarvelFilter;
    if (filter != nullptr)
        filter->forcedWorkerCount = gWorkers;
    return filter;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64)
        return 0;
    for (bool isCmyk : {false, true}) {
        gWorkers = isCmyk ? 2 : 1;
        pihost::Document page = filterfuzz::Page(isCmyk);
        std::vector<char> block(data, data + size);
        pihost::RunOptions options;
        options.offersDescriptors = false;
        options.wantsParameters = false;
        options.parameterBlock = &block;
        filterfuzz::CheckRun(pihost::RunFilter(PluginMain, page, options));
    }
    return 0;
}
