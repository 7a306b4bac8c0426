/*
 * Learns a module's settings by running it. Each trial is a silent run on a tiny blank page that
 * plays back a descriptor and keeps what the module recorded. A run with nothing played back gives
 * the value a run uses when a setting is unset. Whole-number ranges are found by searching outward
 * from that value with trial runs. FirstProblem tries each whole-number setting alone to blame one
 * when a set of settings is refused or changed. Every probe is a full filter run, so a range
 * search costs many runs.
 */
#include "SettingsGuide.h"

#include <climits>
#include <functional>
#include <sstream>

#include "FilterRun.h"
#include "PrintedText.h"
#include "SettingsText.h"
#include "hostapi/FourCC.h"

namespace pihost {
namespace {

// A blank page of the first mode the module takes: nothing in it for a filter to work on.
Document BlankPage(const PropertyList& properties)
{
    Document page;
    page.width = 4;
    page.height = 4;
    // RGB is kept whenever the module supports it. CMYK with four planes is chosen only for a
    // module that takes CMYK but not RGB; otherwise the page keeps Document's own mode and planes.
    if (!properties.SupportsMode(plugInModeRGBColor) && properties.SupportsMode(plugInModeCMYKColor)) {
        page.imageMode = plugInModeCMYKColor;
        page.planes = 4;
    }
    // Every byte is 255 across width, height and planes: for CMYK that is 4*4*4 = 64 bytes.
    page.pixels.assign(size_t(page.width) * page.height * size_t(page.planes), 255);
    return page;
}

// One silent run played back with `settings`; its result, and what it recorded.
int16_t TrialRun(const LoadedModule& loaded, const Descriptor& settings, Descriptor* recorded = nullptr)
{
    Document page = BlankPage(loaded.properties);
    RunOptions options;
    options.offersDescriptors = true;
    options.descriptor = &settings;
    // No dialog is shown, so the trial runs unattended.
    options.playInfo = plugInDialogDontDisplay;
    const RunResult run = RunFilter(loaded.module.Entry(), page, options);
    if (recorded != nullptr && run.hasRecorded)
        *recorded = run.recorded;
    return run.result;
}

// Played back alone: the trial's result, and the value the module recorded for it (the
// value itself when it recorded none).
int16_t TrySetting(const LoadedModule& loaded, const TerminologyParameter& parameter, int64_t value, int64_t& kept)
{
    Descriptor settings;
    std::string error;
    // A value the terminology itself refuses counts as refused by the module, with
    // filterBadParameters.
    if (!ApplySetting(loaded.terminology, parameter.name + "=" + std::to_string(value), settings, error))
        return filterBadParameters;
    Descriptor recorded;
    const int16_t result = TrialRun(loaded, settings, &recorded);
    const DescriptorItem* item = recorded.Find(parameter.key);
    // When the module records nothing usable for this key, the value counts as kept.
    kept = item != nullptr && item->type == typeInteger ? item->integer : value;
    return result;
}

bool Accepts(const LoadedModule& loaded, const TerminologyParameter& parameter, int64_t value)
{
    int64_t kept = 0;
    return TrySetting(loaded, parameter, value, kept) == noErr;
}

// Accepted and recorded as given.
bool Keeps(const LoadedModule& loaded, const TerminologyParameter& parameter, int64_t value)
{
    int64_t kept = 0;
    return TrySetting(loaded, parameter, value, kept) == noErr && kept == value;
}

using Test = std::function<bool(int64_t)>;

// The last value that passes `test` going from `from` (which passes) towards `limit`:
// steps that double until one fails, then halving between the two.
int64_t LastPassing(const Test& test, int64_t from, int64_t limit)
{
    const int64_t direction = limit > from ? 1 : -1;
    int64_t good = from, step = 1;
    // One past the limit marks that no failure was seen; int64 holds it even past INT32_MIN or
    // INT32_MAX.
    int64_t bad = limit + direction; // beyond the limit: never tried
    while (good != limit) {
        // The last step lands exactly on the limit instead of passing it.
        const int64_t next = (limit - good) * direction <= step ? limit : good + step * direction;
        if (!test(next)) {
            bad = next;
            break;
        }
        good = next;
        step *= 2;
    }
    if (bad == limit + direction)
        return limit;
    // Bisects between the last pass and the first failure. Example, from 0 towards INT32_MAX with
    // a test of v <= 100: 1, 3, 7, ..., 63 pass and 127 fails; then 95 passes, 111 and 103 fail,
    // 99 passes, 101 fails and 100 passes, giving 100. Values beyond the first failure are never
    // tried, so only the edge nearest `from` is found.
    while ((bad - good) * direction > 1) {
        const int64_t middle = good + (bad - good) / 2;
        (test(middle) ? good : bad) = middle;
    }
    return good;
}

int64_t LastAccepted(const LoadedModule& loaded, const TerminologyParameter& parameter, int64_t from, int64_t limit)
{
    return LastPassing([&](int64_t v) { return Accepts(loaded, parameter, v); }, from, limit);
}

std::string RangeWords(const LoadedModule& loaded, const TerminologyParameter& parameter, int64_t value)
{
    const int64_t low = LastAccepted(loaded, parameter, value, INT32_MIN);
    const int64_t high = LastAccepted(loaded, parameter, value, INT32_MAX);
    // Reaching a limit means every value tried up to it was accepted, so that side is reported as
    // open.
    if (low == INT32_MIN && high == INT32_MAX)
        return "any whole number (the module checks no limit)";
    if (low == INT32_MIN)
        return "a whole number up to " + std::to_string(high);
    if (high == INT32_MAX)
        return "a whole number from " + std::to_string(low);
    return "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

// "outside 0 to 100", "above 1000", "below 1": where `test` passes, seen from `from`.
std::string OutsideWords(const Test& test, int64_t from)
{
    // Searches both ways from `from`, which must pass `test`. An open side is left out of the
    // words: accepting 0 to 100 reads "outside 0 to 100", and accepting 1 upward reads "below 1".
    const int64_t low = LastPassing(test, from, INT32_MIN);
    const int64_t high = LastPassing(test, from, INT32_MAX);
    if (low == INT32_MIN)
        return "above " + std::to_string(high);
    if (high == INT32_MAX)
        return "below " + std::to_string(low);
    return "outside " + std::to_string(low) + " to " + std::to_string(high);
}

// The value a run uses when the setting is not played back, where the search for a range
// starts; null when the module records none.
const DescriptorItem* UnsetValue(const LoadedModule& loaded, const TerminologyParameter& parameter,
                                 Descriptor& unset)
{
    // `unset` caches the unset run across calls. A run that records no items leaves it empty, so
    // the next call runs again.
    if (unset.items.empty() && TrialRun(loaded, Descriptor{}, &unset) != noErr)
        return nullptr;
    const DescriptorItem* item = unset.Find(parameter.key);
    return item != nullptr && item->type == typeInteger ? item : nullptr;
}

// The first whole number of `settings` that fails `check` alone: its reason, or none.
SettingProblem FirstProblem(const LoadedModule& loaded, const Descriptor& settings, bool wantsKept)
{
    Descriptor unset;
    for (const DescriptorItem& item : settings.items) {
        const TerminologyParameter* parameter = loaded.terminology.FindKey(item.key);
        // Only whole numbers that the terminology also types as whole numbers are tried; all
        // others are passed over.
        if (item.type != typeInteger || parameter == nullptr || parameter->type != typeInteger)
            continue;
        int64_t kept = 0;
        const int16_t result = TrySetting(loaded, *parameter, item.integer, kept);
        // With wantsKept, a value that is accepted but recorded as another number is also a
        // problem.
        if (result == noErr && (!wantsKept || kept == item.integer))
            continue;
        SettingProblem problem{parameter, item.integer, result != noErr, {}};
        const DescriptorItem* unsetItem = UnsetValue(loaded, *parameter, unset);
        // Without an unset value there is no start for a range search, so the problem is returned
        // without a reason.
        if (unsetItem == nullptr)
            return problem;
        if (result != noErr) {
            problem.reason = "is " + OutsideWords([&](int64_t v) { return Accepts(loaded, *parameter, v); },
                                                  unsetItem->integer) +
                             ", the range the module accepts";
        } else {
            // For a module that keeps 0 to 255 and records 300 as 44, this reads "is outside 0 to
            // 255, the numbers the module keeps: it would take it as 44".
            problem.reason = "is " + OutsideWords([&](int64_t v) { return Keeps(loaded, *parameter, v); },
                                                  unsetItem->integer) +
                             ", the numbers the module keeps: it would take it as " + std::to_string(kept);
        }
        return problem;
    }
    // A null parameter means no setting fails when tried alone.
    return {};
}

std::string KindWords(uint32_t type)
{
    switch (type) {
    case typeInteger: return "a whole number";
    case typeBoolean: return "true or false";
    case typeChar: return "a text";
    case hostapi::FourCC("Clr "): return "a colour R,G,B, each from 0 to 65535";
    case hostapi::FourCC("Pth "): return "a file path";
    default: return "a value of type " + CodeText(type);
    }
}

} // namespace

std::string DescribeSettingsGuide(const LoadedModule& loaded)
{
    std::ostringstream out;
    if (!loaded.hasTerminology || loaded.terminology.parameters.empty())
        return "settings: none the host can set\n";
    Descriptor unset;
    // One unset run serves every parameter. When it fails, no value when unset is known and no
    // range is searched.
    const bool hasRun = TrialRun(loaded, Descriptor{}, &unset) == noErr;
    out << "settings (--set NAME=VALUE; NAME is the name or the key):\n";
    for (const TerminologyParameter& parameter : loaded.terminology.parameters) {
        out << "  " << parameter.name << " (" << CodeText(parameter.key) << "): " << parameter.description << "\n";
        const DescriptorItem* item = hasRun ? unset.Find(parameter.key) : nullptr;
        // A range is given only for whole numbers that have a recorded whole-number value to start
        // from; every other case gets just its kind.
        out << "      "
            << (item != nullptr && item->type == typeInteger && parameter.type == typeInteger
                    ? RangeWords(loaded, parameter, item->integer)
                    : KindWords(parameter.type));
        const std::string value = item == nullptr ? "" : DescribeValue(*item);
        out << "; when not set: " << (item == nullptr ? "not known" : value.empty() ? "empty" : value) << "\n";
    }
    out << "  (\"when not set\" is what a run without the setting uses: the module's default, or the\n"
           "  value its dialog last confirmed where it remembers one; ranges are what it accepts)\n";
    return out.str();
}

} // namespace pihost

namespace pihost {

bool CheckSettings(const LoadedModule& loaded, const Descriptor& settings, SettingProblem& problem)
{
    Descriptor recorded;
    const int16_t result = TrialRun(loaded, settings, &recorded);
    bool isKept = true;
    // One run with all the settings comes first. A whole number recorded back as another number
    // counts as not kept, while one that is not recorded back counts as kept.
    for (const DescriptorItem& item : settings.items)
        if (const DescriptorItem* back = recorded.Find(item.key);
            item.type == typeInteger && back != nullptr && back->type == typeInteger && back->integer != item.integer)
            isKept = false;
    if (result == noErr && isKept)
        return true;
    // Only on failure is each setting tried alone to find the one to blame.
    problem = FirstProblem(loaded, settings, true);
    return false;
}

SettingProblem FindRefusedSetting(const LoadedModule& loaded, const Descriptor& settings)
{
    // Only refusal is blamed here: a value that is changed but accepted passes.
    return FirstProblem(loaded, settings, false);
}

} // namespace pihost
