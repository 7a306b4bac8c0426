/*
 * Turns TorvinSettings into the dialog's control state and back, with no window involved.
 * OpeningControls builds the state from the settings and the discovered swatch lists,
 * CorrectedFieldText rewrites a number field after an edit, and StoreControls writes the state
 * back on OK, reading each field with ReadFieldNumber. ConfirmAsOpened runs those three steps in
 * that order. The colour helpers convert between the settings' 16-bit components and the 8-bit
 * values the dialog shows.
 */
#include "TorvinDialogRules.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "TorvinDialogResources.h"
#include "framework/SettingsFilter.h"

namespace {

// Plain decimal with no sign or grouping, so the text reads back unchanged through
// ReadFieldNumber.
std::string FieldText(uint32_t value) { return std::to_string(value); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

TorvinDialogControls OpeningControls(const TorvinSettings& params, const std::vector<std::string>& palettePaths,
                                     const std::vector<std::string>& paletteNames)
{
    TorvinDialogControls controls;
    controls.fixAntiAliasing = params.paintGreyPixels != 0;
    controls.joinAreas = params.joinAreas != 0;
    controls.flagAreas = params.flagAreas != 0;
    controls.measuresPixelCount = params.measureArea != 0;
    controls.tolerance = FieldText(params.tolerance);
    controls.joinSize = FieldText(params.joinSize);
    controls.flagSize = FieldText(params.flagSize);

    // Bounded by the array size, so a path that fills all 256 bytes without a NUL is still read
    // whole.
    const std::string paletteFile(params.paletteFile, strnlen(params.paletteFile, sizeof(params.paletteFile)));
    controls.paletteItems.push_back(kRandomColorsItem);
    int matched = 0;
    // Item i+1 stands for file i because item 0 is Random Colors, so a match at index 2 selects
    // item 3; only as many items as the shorter list holds are added.
    for (std::size_t i = 0; i < paletteNames.size() && i < palettePaths.size(); ++i) {
        controls.paletteItems.push_back(paletteNames[i]);
        // The same folder reached twice lists a file twice; the later one wins.
        if (palettePaths[i] == paletteFile)
            matched = int(i + 1);
    }
    // Random colours win over a matched file, and no match leaves item 0.
    controls.paletteItem = params.randomColors != 0 ? 0 : matched;
    return controls;
}

uint32_t ReadFieldNumber(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool isNegative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        isNegative = text[at++] == '-';
    uint64_t value = 0;
    bool isTooLarge = false;
    // Once the value passes the 32-bit maximum it is held there, so value * 10 + 9 never overflows
    // 64 bits however many digits follow.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + uint64_t(text[at] - '0');
        if (value > std::numeric_limits<uint32_t>::max()) {
            isTooLarge = true;
            value = std::numeric_limits<uint32_t>::max();
        }
    }
    // Too large wins over the sign: "-9999999999" reads as 4294967295, while "-5" wraps to
    // 4294967291.
    if (isTooLarge)
        return std::numeric_limits<uint32_t>::max();
    // A minus sign wraps around, as an unsigned reading does.
    return isNegative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
}

std::optional<std::string> CorrectedFieldText(int controlId, const std::string& text)
{
    // The corrected number is formatted again with FieldText; by the header's rule, a tolerance
    // text "250" comes back as "100".
    const FieldCorrection corrected = CorrectField<TorvinSettings>(controlId, ReadFieldNumber(text));
    if (!corrected.rewritesField)
        return std::nullopt;
    return FieldText(uint32_t(corrected.value));
}

TorvinDialogEnabling EnabledControls(bool fixAntiAliasing, bool joinAreas, bool flagAreas)
{
    return TorvinDialogEnabling{!fixAntiAliasing, joinAreas, flagAreas};
}

void StoreControls(const TorvinDialogControls& controls, const std::vector<std::string>& palettePaths,
                   TorvinSettings& params)
{
    params.paintGreyPixels = controls.fixAntiAliasing ? 1 : 0;
    params.joinAreas = controls.joinAreas ? 1 : 0;
    params.flagAreas = controls.flagAreas ? 1 : 0;
    params.measureArea = controls.measuresPixelCount ? 1 : 0;
    // The 32-bit reading is cut to 16 bits, so "70000" stores 4464.
    params.tolerance = uint16_t(ReadFieldNumber(controls.tolerance));
    params.joinSize = ReadFieldNumber(controls.joinSize);
    params.flagSize = ReadFieldNumber(controls.flagSize);

    // An item that names no listed file (the box lost its selection) means random colours.
    const int item = controls.paletteItem;
    // Item n names palettePaths[n-1]; returning here keeps the old paletteFile.
    if (item <= 0 || std::size_t(item) > palettePaths.size()) {
        params.randomColors = 1;
        return;
    }
    params.randomColors = 0;
    const std::string& path = palettePaths[std::size_t(item) - 1];
    // Zeroing first and copying at most 255 bytes keeps the last byte NUL; a 300-byte path keeps
    // its first 255.
    std::memset(params.paletteFile, 0, sizeof(params.paletteFile));
    std::memcpy(params.paletteFile, path.data(), std::min(path.size(), sizeof(params.paletteFile) - 1));
}

void ConfirmAsOpened(TorvinSettings& params, const std::vector<std::string>& palettePaths,
                     const std::vector<std::string>& paletteNames)
{
    TorvinDialogControls controls = OpeningControls(params, palettePaths, paletteNames);
    const std::pair<int, std::string*> fields[] = {{torvin::kToleranceField, &controls.tolerance},
                                                   {torvin::kJoinSizeField, &controls.joinSize},
                                                   {torvin::kFlagSizeField, &controls.flagSize}};
    // Each field gets the correction its control would apply, so StoreControls reads the corrected
    // texts.
    for (const auto& [id, text] : fields)
        if (std::optional<std::string> corrected = CorrectedFieldText(id, *text))
            *text = *corrected;
    StoreControls(controls, palettePaths, params);
}

ColourSource ColourSourceFor(bool isCtrlDown, bool isAltDown)
{
    // Ctrl is tested first, so Ctrl with Alt takes the foreground colour.
    if (isCtrlDown)
        return ColourSource::Foreground;
    if (isAltDown)
        return ColourSource::Background;
    return ColourSource::Picker;
}

void ShownColour(const RGBColor& colour, uint8_t rgb[3])
{
    // Only the high byte is kept: 65535 and 0xFF80 both show as 255.
    rgb[0] = uint8_t(colour.red >> 8);
    rgb[1] = uint8_t(colour.green >> 8);
    rgb[2] = uint8_t(colour.blue >> 8);
}

RGBColor PickedColour(const uint8_t rgb[3])
{
    // A round trip drops the low byte: 0x1234 shows as 0x12 and is picked back as 0x1200.
    return RGBColor{uint16_t(rgb[0] * 256), uint16_t(rgb[1] * 256), uint16_t(rgb[2] * 256)};
}
