// CTorvin: the multi flood-fill filter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FillEngine.h"
#include "TorvinSettings.h"
#include "framework/SettingsFilter.h"

class CPSPalette;

class CTorvin : public CSettingsFilter<TorvinSettings> {
public:
    CTorvin();
    ~CTorvin() override;

    OSErr DoStart() override;

    // Palette discovery -----------------------------------------------------------------

    // Fills palettePaths and paletteNames with the swatch files of the user's and the
    // host's swatch folders, for the dialog's palette box.
    void DiscoverPalettes();
    void AddPalette(const std::string& path, const std::string& name);

    // Members, in this order --------------------------------------------------------------

    // The fill's state: window, paint colour, area statistics, channel count and the
    // join seeds, which stay with the filter object.
    FillEngine engine;
    std::unique_ptr<CPSPalette> palette;
    uint8_t fixAntiAliasing = 0;
    // The swatch files found, in parallel: full paths as filters keep paths (the system's
    // code page, or UTF-8 where it cannot hold them) and file names in UTF-8.
    std::vector<std::string> palettePaths;
    std::vector<std::string> paletteNames;

protected:
    // Offers the swatch files found to the dialog, which edits `edited`.
    bool EditSettings(TorvinSettings& edited) override;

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
FillSettings FillSettingsOf(const TorvinSettings& record);
