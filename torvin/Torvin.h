// CTorvin: the multi flood-fill filter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FillEngine.h"
#include "TorvinParams.h"
#include "framework/Descriptors.h"
#include "framework/PSFilter.h"

class CPSPalette;

class CTorvin : public CPSFilter {
public:
    CTorvin();
    ~CTorvin() override;

    OSErr DoParameters() override;
    OSErr DoPrepare() override;
    OSErr DoStart() override;

    // Settings transfer (TorvinScripting.cpp) -------------------------------------------

    // Overlays `record` with the keys of the host's descriptor, consuming it. True when
    // the dialog is wanted (or the host has no descriptor services).
    bool ReadScriptingParams(CTorvinParams& record);
    // The colour object under the reader's current key; `previous` when the key's value
    // cannot be opened as an object.
    RGBColor ReadColorObject(DescriptorReader& reader, const RGBColor& previous);
    // Hands the host a new descriptor holding the whole record, for recording.
    void WriteScriptingParams(const CTorvinParams& record);
    // Takes the record from the host's parameter handle; false (defaults set, when the
    // handle was there but not ours) when there is no valid record.
    bool LoadParamsFromHandle(CTorvinParams& record);
    // Puts the record into the host's parameter handle, creating it when needed.
    void StoreParamsToHandle(const CTorvinParams& record);

    // The start step's record: defaults, then the descriptor's keys or, when the dialog
    // was wanted, the parameter handle's copy; then the limits. noErr or
    // filterBadParameters.
    OSErr TakeRunParams(CTorvinParams& record);
    // After the run: the record used goes to a new descriptor and the parameter handle.
    void WriteBackParams(const CTorvinParams& record);

    // Palette discovery -----------------------------------------------------------------

    // Fills palettePaths and paletteNames with the swatch files of the user's and the
    // host's swatch folders, for the dialog's palette box.
    void DiscoverPalettes();
    void AddPalette(const std::string& path, const std::string& name);

    // Members, in this order --------------------------------------------------------------

    CTorvinParams params;
    // The fill's state: window, paint colour, area statistics, channel count and the
    // join seeds, which stay with the filter object.
    FillEngine engine;
    std::unique_ptr<CPSPalette> palette;
    uint8_t fixAntiAliasing = 0;
    // The swatch files found, in parallel: full paths as filters keep paths (the system's
    // code page, or UTF-8 where it cannot hold them) and file names in UTF-8.
    std::vector<std::string> palettePaths;
    std::vector<std::string> paletteNames;

private:
    // The engine's way to the host's colour services, progress and cancellation.
    class EngineHost : public FillHost {
    public:
        explicit EngineHost(CTorvin& filter) : filter_(filter) {}
        bool ConvertRGBColor(const RGBColor& rgb, uint8_t colour[4]) override;
        bool ConvertSwatch(const SwatchEntry& swatch, uint8_t colour[4]) override;
        void ReportProgress(int32_t done, int32_t total) override;
        bool IsAbortRequested() override;

    private:
        CTorvin& filter_;
    };
    EngineHost engineHost{*this};
};

// The engine's settings of a run, from the filter's record.
FillSettings FillSettingsOf(const CTorvinParams& record);
