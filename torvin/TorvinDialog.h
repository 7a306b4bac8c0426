// The main dialog of Torvin: edits the settings it is handed (the parameters step's copy),
// offering the swatch files that palette discovery found, and answers whether the user
// confirmed with OK. Saving the settings is the parameters step's business.
#pragma once

#include <string>
#include <vector>

#include "TorvinSettings.h"

class CPSFilter;

// What the dialog works on, handed to its window as the creation parameter.
struct TorvinDialogData {
    TorvinSettings& settings;
    const std::vector<std::string>& palettePaths;
    const std::vector<std::string>& paletteNames;
    // The host's window, colour services, and the name and version the dialog shows.
    CPSFilter& filter;
};

bool ShowTorvinDialog(TorvinDialogData& data);
