/*
 * Holds the gap-closing filter's settings table in preferences-file order: two identity fields,
 * then three numbers. Each number has a descriptor key, a dialog field with its range, and a run
 * limit. The codec joins this table to the scripting parameters and the preferences file. The
 * constructor and EngineSettings work from it.
 */
#include "CloseGapsParams.h"

#include <iterator>

#include "CloseGapsDialogResources.h"
#include "CloseGapsTerminology.h"
#include "framework/SettingsCodec.h"

namespace {

// In the order of the preferences file: one line of five values. The number fields correct
// themselves into the same ranges the start step accepts.
constexpr SettingsField kFields[] = {
    row::Identity(NumberType::I32, offsetof(CloseGapsParams, signature), kCloseGapsSignature).InPrefs(1),
    row::Identity(NumberType::I16, offsetof(CloseGapsParams, version), kCloseGapsParamsVersion).InPrefs(1),
    row::Number(NumberType::U32, offsetof(CloseGapsParams, maxGap), CloseGapsSettings{}.maxGap)
        .Scripted(closegaps::keyMaxGap, 0)
        .InPrefs(1)
        .ShownBy(kCloseGapsMaxGapFieldId, 1, kMaxGapLimit)
        .RunAtMost(kMaxGapLimit),
    row::Number(NumberType::U32, offsetof(CloseGapsParams, lineLevel), CloseGapsSettings{}.lineLevel)
        .Scripted(closegaps::keyLineLevel, 1)
        .InPrefs(1)
        .ShownBy(kCloseGapsLineLevelFieldId, 1, 255)
        .RunAtMost(255),
    row::Number(NumberType::U32, offsetof(CloseGapsParams, minArea), CloseGapsSettings{}.minArea)
        .Scripted(closegaps::keyMinArea, 2)
        .InPrefs(1)
        .ShownBy(kCloseGapsMinAreaFieldId, 0, kMinAreaLimit)
        .RunAtMost(kMinAreaLimit),
};

// Bundles the record size, the field table and the terminology parameters with the options of the
// preferences file.
constexpr SettingsCodec kCodec = {
    sizeof(CloseGapsParams),
    kFields,
    std::size(kFields),
    closegaps::kParameters,
    std::size(closegaps::kParameters),
    // Beside Sarvel's, in the application-data folder; read by the parameters step.
    {"Close Gaps Prefs", false, PathEncoding::SystemCodePage, "\n", true},
    {},
};

} // namespace

// The table fills the signature and version, and the numbers take CloseGapsSettings' defaults.
CloseGapsParams::CloseGapsParams() { ResetSettings(kCodec, this); }

const SettingsCodec& CloseGapsParams::Codec() { return kCodec; }

bool operator==(const CloseGapsParams& a, const CloseGapsParams& b)
{
    return a.signature == b.signature && a.version == b.version && a.reserved == b.reserved &&
           a.maxGap == b.maxGap && a.lineLevel == b.lineLevel && a.minArea == b.minArea;
}

CloseGapsSettings EngineSettings(const CloseGapsParams& params)
{
    CloseGapsSettings settings;
    // The casts keep a value only within the run limits; a lineLevel of 300, for example, would
    // become 44.
    settings.maxGap = uint16_t(params.maxGap);
    settings.lineLevel = uint8_t(params.lineLevel);
    settings.minArea = params.minArea;
    return settings;
}
