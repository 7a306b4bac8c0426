#include "SarvelSettings.h"

#include <iterator>

#include "SarvelDialogResources.h"
#include "SarvelTerminology.h"
#include "framework/SettingsCodec.h"

namespace {

// In the order of the preferences file: one line of four values, each followed by a blank,
// without a line end. The descriptor is written white first, then depth.
constexpr SettingsField kFields[] = {
    row::Identity(NumberType::I32, offsetof(SarvelSettings, signature), kSarvelSignature).InPrefs(1),
    row::Identity(NumberType::I16, offsetof(SarvelSettings, version), kSarvelParamsVersion).InPrefs(1),
    row::Depth16(offsetof(SarvelSettings, maxDepth), kDefaultMaxDepth)
        .Scripted(sarvel::keyMaxDepth, 1)
        .InPrefs(1)
        .ShownBy(kSarvelDepthFieldId, kDialogMinDepth, kDialogMaxDepth),
    row::FlagCharacter(offsetof(SarvelSettings, paintRemainder), kPaintRemainderWhite, kPaintRemainderBlack, false)
        .Scripted(sarvel::keyPaintRemainderWhite, 0)
        .InPrefs(1),
};

constexpr SettingsCodec kCodec = {
    sizeof(SarvelSettings),
    kFields,
    std::size(kFields),
    sarvel::kParameters,
    std::size(sarvel::kParameters),
    // Read again by every prepare step, from the application-data folder.
    {"Sarvel Prefs", false, PathEncoding::SystemCodePage, " ", true},
    {},
};

} // namespace

SarvelSettings::SarvelSettings() { ResetSettings(kCodec, this); }

const SettingsCodec& SarvelSettings::Codec() { return kCodec; }

bool operator==(const SarvelSettings& a, const SarvelSettings& b)
{
    return a.signature == b.signature && a.version == b.version && a.reservedByte == b.reservedByte &&
           a.maxDepth == b.maxDepth && a.paintRemainder == b.paintRemainder;
}
