// The main dialog of Close Gaps: edits `settings` (a copy of the run's) over the filter's
// host window, showing the closures over the page it will run on, and answers whether the
// user confirmed them with OK.
#pragma once

#include <cstdint>

#include "CloseGapsParams.h"
#include "framework/PixelView.h"

class CPSFilter;

struct CloseGapsDialogData {
    CloseGapsParams& settings;
    const CPSFilter& filter;
    PixelView page; // the run's input; empty when there is none
    int32_t channelCount;
    int16_t imageMode;
};

bool ShowCloseGapsDialog(CloseGapsDialogData& data);
