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
    filterfuzz::Bytes bytes(data, size);
    const int16_t playInfo = int16_t(bytes.Byte() % 3);
    const bool isCmyk = bytes.Byte() % 2 != 0;
    const pihost::Descriptor descriptor = filterfuzz::DescriptorFrom(bytes, keys);

    pihost::Document page = filterfuzz::Page(isCmyk);
    pihost::RunOptions options;
    options.offersDescriptors = true;
    options.descriptor = &descriptor;
    options.playInfo = playInfo;
    filterfuzz::CheckRun(pihost::RunFilter(PluginMain, page, options));
    return 0;
}
