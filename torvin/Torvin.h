// CTorvin: the multi flood-fill filter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TorvinParams.h"
#include "framework/PSFilter.h"

class CPSPalette;

class CTorvin : public CPSFilter {
public:
    CTorvin();
    ~CTorvin() override;

    OSErr DoAbout() override;
    OSErr DoParameters() override;
    OSErr DoPrepare() override;
    OSErr DoStart() override;

    // Settings transfer (TorvinScripting.cpp) -------------------------------------------

    // Overlays `record` with the keys of the host's descriptor, consuming it. True when
    // the dialog is wanted (or the host has no descriptor services).
    bool ReadScriptingParams(CTorvinParams& record);
    // The colour object under the reader's current key; `previous` when the key's value
    // cannot be opened as an object.
    RGBColor ReadColorObject(PIReadDescriptor reader, const RGBColor& previous);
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

    // Members, in this order --------------------------------------------------------------

    CTorvinParams params;
    std::vector<uint32_t> joinSeeds;   // row << 16 | column, in order of recording
    uint32_t areaPixelCount = 0;
    int32_t areaLeft = 0;
    int32_t areaTop = 0;
    int32_t areaRight = 0;
    int32_t areaBottom = 0;
    uint8_t channelCount = 3;
    uint8_t windowLow[4] = {};
    uint8_t windowHigh[4] = {};
    uint8_t paintColor[4] = {};
    std::unique_ptr<CPSPalette> palette;
    uint8_t fixAntiAliasing = 0;
    std::vector<std::string> palettePaths;
    std::vector<std::string> paletteNames;
};
