#include "TorvinSettings.h"

#include <iterator>

#include "TorvinDialogResources.h"
#include "TorvinTerminology.h"
#include "framework/SettingsCodec.h"

namespace {

using namespace torvin;

// In the order of the record, which is the order of the preferences file's first line.
// Line 2 holds the palette path; line 3 the clean-up flag, which a file that ends inside
// the palette line turns on.
constexpr SettingsField kFields[] = {
    row::Identity(NumberType::U32, offsetof(TorvinSettings, signature), kTorvinSignature).InPrefs(1),
    row::Identity(NumberType::U16, offsetof(TorvinSettings, version), kTorvinParamsVersion).InPrefs(1),
    row::Colour(offsetof(TorvinSettings, fillColor), PackedColour(65535, 65535, 65535))
        .Scripted(keyFillColor, 0)
        .InPrefs(1),
    row::PathText(offsetof(TorvinSettings, paletteFile)).Scripted(keyPaletteFile, 2).InPrefs(2),
    row::Number(NumberType::U16, offsetof(TorvinSettings, tolerance), 0)
        .Scripted(keyTolerance, 3)
        .InPrefs(1)
        .ShownBy(kToleranceField, 0, int32_t(kMaxTolerance))
        .RunAtMost(kMaxTolerance),
    row::Flag(offsetof(TorvinSettings, reservedFlag), false).InPrefs(1),
    row::Flag(offsetof(TorvinSettings, randomColors), false).Scripted(keyRandomColors, 4).InPrefs(1),
    row::Flag(offsetof(TorvinSettings, measureArea), false).Scripted(keyMeasureArea, 5).InPrefs(1),
    row::Flag(offsetof(TorvinSettings, flagAreas), false).Scripted(keyFlagAreas, 6).InPrefs(1),
    row::Colour(offsetof(TorvinSettings, flagColor), PackedColour(65535, 0, 65535))
        .Scripted(keyFlagColor, 1)
        .InPrefs(1),
    // The sizes' fields only keep above 0; the start step refuses sizes above kMaxAreaSize.
    row::Number(NumberType::U32, offsetof(TorvinSettings, flagSize), 20)
        .Scripted(keyFlagSize, 8)
        .InPrefs(1)
        .ShownBy(kFlagSizeField, 1)
        .RunAtMost(kMaxAreaSize),
    row::Flag(offsetof(TorvinSettings, joinAreas), false).Scripted(keyJoinAreas, 7).InPrefs(1),
    row::Number(NumberType::U32, offsetof(TorvinSettings, joinSize), 10)
        .Scripted(keyJoinSize, 9)
        .InPrefs(1)
        .ShownBy(kJoinSizeField, 1)
        .RunAtMost(kMaxAreaSize),
    row::Flag(offsetof(TorvinSettings, paintGreyPixels), true).Scripted(keyPaintGreyPixels, 10).InPrefs(3, 1),
};

constexpr SettingsCodec kCodec = {
    sizeof(TorvinSettings),
    kFields,
    std::size(kFields),
    kParameters,
    std::size(kParameters),
    // Beside the roaming folder rather than in it: users' settings already live there.
    {"Torvin Prefs", true, PathEncoding::Utf8, "\n", false},
    {classRGBColor, keyRed, keyGreen, keyBlue},
};

} // namespace

TorvinSettings::TorvinSettings() { ResetSettings(kCodec, this); }

bool TorvinSettings::IsValid() const { return IsOwnRecord(kCodec, this); }

const SettingsCodec& TorvinSettings::Codec() { return kCodec; }
