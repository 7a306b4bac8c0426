// libFuzzer target for the parameter block the host hands back to Torvin: any bytes, of any
// length, as the block of a run that takes its settings from it, on RGB and CMYK pages.
#include <cstring>
#include <new>

#include "FilterFuzz.h"
#include "framework/PluginEntry.h"
#include "torvin/Torvin.h"

CPSFilter* NewFilterObject() { return new (std::nothrow) CTorvin; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024)
        return 0;
    std::vector<char> block(data, data + size);
    const size_t paletteEnd = offsetof(TorvinSettings, paletteFile) + kPaletteFileSize;
    for (size_t i = offsetof(TorvinSettings, paletteFile); i < block.size() && i < paletteEnd; ++i)
        block[i] = filterfuzz::HarmlessChar(uint8_t(block[i]));
    for (bool isCmyk : {false, true}) {
        pihost::Document page = filterfuzz::Page(isCmyk);
        std::vector<char> kept = block;
        pihost::RunOptions options;
        options.offersDescriptors = false; // the settings come from the block alone
        options.parameterBlock = &kept;
        filterfuzz::CheckRun(pihost::RunFilter(PluginMain, page, options));
    }
    return 0;
}
