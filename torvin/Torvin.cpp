#include "Torvin.h"

#include <cstring>
#include <new>
#include <string>

#include "AntiAliasCleanUp.h"
#include "TorvinDialog.h"
#include "TorvinTerminology.h"
#include "colour/Palette.h"
#include "colour/PaletteDiscovery.h"

namespace {
// Each run starts from the defaults; a cancelled dialog stores nothing; a run hands its
// settings back in a descriptor and in the parameter block.
constexpr LifeCycle kLifeCycle = {false, false, true};
} // namespace

CTorvin::CTorvin() : CSettingsFilter("Torvin", "v2.2 August 2020", kLifeCycle) {}

CTorvin::~CTorvin() = default;

bool CTorvin::EditSettings(TorvinSettings& edited)
{
    DiscoverPalettes();
    TorvinDialogData dialog{edited, palettePaths, paletteNames, *this};
    return ShowTorvinDialog(dialog);
}

void CTorvin::DiscoverPalettes()
{
    SearchPaletteFolders([this](const std::string& path, const std::string& name) { AddPalette(path, name); });
}

void CTorvin::AddPalette(const std::string& path, const std::string& name)
{
    palettePaths.push_back(path);
    paletteNames.push_back(name);
}

OSErr CTorvin::DoStart()
{
    // The planes of the data; the first four at most are compared and painted.
    const int16_t planeCount = ChannelCount();
    if (!IsRecordInRange(planeCount, torvin::kPluginDescription.filterCases))
        return filterBadParameters;
    const int channels = planeCount > 4 ? 4 : planeCount;

    TorvinSettings record;
    const OSErr taken = TakeRunParams(record);
    if (taken != noErr)
        return taken;
    const int16_t imageMode = filterRecord->imageMode;
    // No image yet: only the window is set, in the image's mode.
    engine.Attach(PixelView{}, channels, imageMode, &engineHost, nullptr);
    engine.SetTargetWindow(record.fillColor, record.tolerance);
    fixAntiAliasing = record.paintGreyPixels != 0 ? 1 : 0;

    palette.reset();
    if (record.randomColors == 0) {
        // A palette that cannot be made leaves random colours, not a failed run.
        try {
            const std::string path(record.paletteFile, strnlen(record.paletteFile, kPaletteFileSize));
            palette = std::make_unique<CPSPalette>(path);
        } catch (const std::bad_alloc&) {
            palette.reset();
        }
    }

    // Copied out: the callback sits misaligned in the packed record.
    const AdvanceStateProc advanceState = filterRecord->advanceState;
    if (advanceState == nullptr)
        return filterBadParameters;

    OSErr result = RequestWholeImage(false, true);
    if (result == noErr) {
        const PixelView image = OutputView();
        if (!engine.Attach(image, channels, imageMode, &engineHost, palette.get())) {
            result = filterBadParameters;
        } else {
            if (fixAntiAliasing != 0)
                CleanUpAntiAliasing(image, channels, imageMode);
            const FillSettings settings = FillSettingsOf(record);
            if (!engine.FillAreas(settings))
                result = userCanceledErr;
            // Areas found before a cancel are joined too.
            if (settings.joinAreas)
                engine.JoinSmallAreas(settings);
        }
    }
    ReleaseImage();
    WriteBackParams(record);
    return result;
}

FillSettings FillSettingsOf(const TorvinSettings& record)
{
    FillSettings settings;
    settings.fillColor = record.fillColor;
    settings.tolerance = record.tolerance;
    settings.measureArea = record.measureArea != 0;
    settings.flagAreas = record.flagAreas != 0;
    settings.flagSize = record.flagSize;
    settings.flagColor = record.flagColor;
    settings.joinAreas = record.joinAreas != 0;
    settings.joinSize = record.joinSize;
    return settings;
}

bool CTorvin::EngineHost::ConvertRGBColor(const RGBColor& rgb, uint8_t colour[4])
{
    return filter_.CPSFilter::ConvertRGBColor(rgb, colour);
}

bool CTorvin::EngineHost::ConvertSwatch(const SwatchEntry& swatch, uint8_t colour[4])
{
    // A swatch of a space the host cannot convert from is not offered to it.
    const int16_t space = HostColorSpace(swatch);
    int16_t components[4];
    if (space < 0 || !SwatchComponents(swatch, components))
        return false;
    return filter_.ConvertColor(space, components, colour);
}

void CTorvin::EngineHost::ReportProgress(int32_t done, int32_t total)
{
    filter_.CPSFilter::ReportProgress(done, total);
}

bool CTorvin::EngineHost::IsAbortRequested() { return filter_.CPSFilter::IsAbortRequested(); }
