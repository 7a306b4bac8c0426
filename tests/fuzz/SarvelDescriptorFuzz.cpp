// libFuzzer target for descriptor playback into Sarvel: descriptors of any shape, mostly
// with Sarvel's keys, played back silently, with "do not display" or asking for the dialog.
#include <new>

#include "FilterFuzz.h"
#include "framework/PluginEntry.h"
#include "sarvel/SarvelFilter.h"
#include "sarvel/SarvelTerminology.h"

CPSFilter* NewFilterObject()
{
    auto* filter = new (std::nothrow) CSarvelFilter;
    if (filter != nullptr)
        filter->forcedWorkerCount = 1;
    return filter;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint32_t> keys = {sarvel::keyMaxDepth, sarvel::keyPaintRemainderWhite, 0};
    filterfuzz::PlayBack(data, size, keys, PluginMain);
    return 0;
}
