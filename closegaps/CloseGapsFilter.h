// CCloseGapsFilter: closes the gaps of the line art in place, before the fill. Its dialog
// shows the closures over the page, so it opens in the start step, with the image.
#pragma once

#include <cstdint>

#include "CloseGaps.h"
#include "CloseGapsParams.h"
#include "framework/SettingsFilter.h"

class CCloseGapsFilter : public CSettingsFilter<CloseGapsParams> {
public:
    CCloseGapsFilter();

    OSErr DoStart() override;

protected:
    bool EditSettings(CloseGapsParams& edited) override;

private:
    OSErr EndRun(OSErr result);

    // The run's page, for the dialog's preview; empty outside the start step.
    PixelView page_;
    int32_t channelCount_ = 0;
};
