// libFuzzer target for descriptor playback into Torvin: descriptors of any shape, mostly
// with Torvin's keys, played back silently, with "do not display" or asking for the dialog,
// through the filter's read routine and the whole run.
#include <new>

#include "FilterFuzz.h"
#include "framework/PluginEntry.h"
#include "torvin/Torvin.h"
#include "torvin/TorvinTerminology.h"

CPSFilter* NewFilterObject() { return new (std::nothrow) CTorvin; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint32_t> keys = {
        torvin::keyFlagColor, torvin::keyFillColor,  torvin::keyPaletteFile, torvin::keyTolerance,
        torvin::keyRandomColors, torvin::keyMeasureArea, torvin::keyFlagAreas, torvin::keyJoinAreas,
        torvin::keyFlagSize, torvin::keyJoinSize, torvin::keyPaintGreyPixels, torvin::keyRed,
        torvin::keyGreen, torvin::keyBlue, 0};
    filterfuzz::PlayBack(data, size, keys, PluginMain);
    return 0;
}
