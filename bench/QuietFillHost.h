// The fill engine alone on a page's pixels, as the start step drives it but without a host:
// RGB colours go in as their high bytes, swatches are not offered, nothing is reported and
// nothing cancels; and Torvin's run with its defaults on an RGB page.
#pragma once

#include <cstdint>

#include "framework/PixelView.h"
#include "torvin/AntiAliasCleanUp.h"
#include "torvin/FillEngine.h"

class QuietFillHost : public FillHost {
public:
    bool ConvertRGBColor(const RGBColor& rgb, uint8_t colour[4]) override
    {
        colour[0] = uint8_t(rgb.red >> 8), colour[1] = uint8_t(rgb.green >> 8);
        colour[2] = uint8_t(rgb.blue >> 8), colour[3] = 0;
        return true;
    }
    bool ConvertSwatch(const SwatchEntry&, uint8_t[4]) override { return false; }
    void ReportProgress(int32_t, int32_t) override {}
    bool IsAbortRequested() override { return false; }
};

// The clean-up, then every white area filled in random colours, as Torvin's defaults do.
inline void FillWithDefaults(const PixelView& view)
{
    QuietFillHost host;
    FillEngine engine;
    engine.Attach(view, 3, plugInModeRGBColor, &host, nullptr);
    const FillSettings settings;
    engine.SetTargetWindow(settings.fillColor, settings.tolerance);
    CleanUpAntiAliasing(view, 3, plugInModeRGBColor);
    engine.FillAreas(settings);
}
