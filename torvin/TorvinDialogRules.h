// What the main dialog of Torvin decides, apart from its window: what the controls show when
// it opens, how a number field corrects itself, which controls are enabled, what OK stores
// and where a picked colour comes from. The Windows dialog procedure only moves values
// between these and its controls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TorvinSettings.h"

// The state of the dialog's controls.
struct TorvinDialogControls {
    bool fixAntiAliasing = false; // check box "Fiix Anti-aliasing"
    bool joinAreas = false;
    bool flagAreas = false;
    bool measuresPixelCount = false; // "Pixel Count" selected, else "Height and Width"
    std::string tolerance;           // the texts of the three number fields
    std::string joinSize;
    std::string flagSize;
    std::vector<std::string> paletteItems; // "Random Colors", then the swatch files' names
    int paletteItem = 0;                   // the selected item
};

// The first item of the palette box.
constexpr const char* kRandomColorsItem = "Random Colors";

// The controls as the dialog opens on `params` with the swatch files found, before any
// number field has corrected itself. The palette box selects the last listed file whose
// path equals `paletteFile` byte for byte, or "Random Colors" when none does or when
// `randomColors` is set.
TorvinDialogControls OpeningControls(const TorvinSettings& params, const std::vector<std::string>& palettePaths,
                                     const std::vector<std::string>& paletteNames);

// A number field's text read as an unsigned 32-bit number, as the dialog manager reads it:
// blanks before it are skipped, an optional sign, then digits up to the first other
// character. No digits read as 0; a number too large for 32 bits as the largest one.
uint32_t ReadFieldNumber(const std::string& text);

// The text a number field takes after a change of its control, or nothing when the text
// stands, by the rule of the settings field the control shows (TorvinSettings.cpp). The
// value is looked at as signed, so 2^31 and more count as below 0: tolerance keeps within
// 0..100; join and flag sizes are at least 1, with no upper limit (the start step refuses
// sizes above 1000). Other controls never correct.
std::optional<std::string> CorrectedFieldText(int controlId, const std::string& text);

// Which controls may be used: the fill colour and tolerance only without the clean-up
// pass, the sizes and the flag colour only with their boxes on.
struct TorvinDialogEnabling {
    bool fillColourAndTolerance;
    bool joinSize;
    bool flagSizeAndColour;
};
TorvinDialogEnabling EnabledControls(bool fixAntiAliasing, bool joinAreas, bool flagAreas);

// What OK stores into `params`: every control; the fields read with ReadFieldNumber
// (tolerance in 16 bits). "Random Colors" sets `randomColors` and keeps `paletteFile`; a
// swatch file clears it and takes the file's path, cut to 255 bytes.
void StoreControls(const TorvinDialogControls& controls, const std::vector<std::string>& palettePaths,
                   TorvinSettings& params);

// The dialog opened and confirmed at once, for a platform without windows: the controls of
// the opening, corrected as their fields would correct themselves, stored as OK stores them.
void ConfirmAsOpened(TorvinSettings& params, const std::vector<std::string>& palettePaths,
                     const std::vector<std::string>& paletteNames);

// Where a click on a colour swatch takes its colour from: the host's foreground colour with
// Ctrl held, its background colour with Alt held, else the host's colour picker.
enum class ColourSource { Foreground, Background, Picker };
ColourSource ColourSourceFor(bool isCtrlDown, bool isAltDown);

// The dialog shows and picks colours as 8-bit values, the high byte of each component, and
// stores a picked value v as v * 256 (so white is 65280, not 65535).
void ShownColour(const RGBColor& colour, uint8_t rgb[3]);
RGBColor PickedColour(const uint8_t rgb[3]);
