#include "SettingsGuide.h"

#include <climits>
#include <sstream>

#include "FilterRun.h"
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
    if (!properties.SupportsMode(plugInModeRGBColor) && properties.SupportsMode(plugInModeCMYKColor)) {
        page.imageMode = plugInModeCMYKColor;
        page.planes = 4;
    }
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
    options.playInfo = plugInDialogDontDisplay;
    const RunResult run = RunFilter(loaded.module.Entry(), page, options);
    if (recorded != nullptr && run.hasRecorded)
        *recorded = run.recorded;
    return run.result;
}

bool Accepts(const LoadedModule& loaded, const TerminologyParameter& parameter, int64_t value)
{
    Descriptor settings;
    std::string error;
    return ApplySetting(loaded.terminology, parameter.name + "=" + std::to_string(value), settings, error) &&
           TrialRun(loaded, settings) == noErr;
}

// The last value accepted going from `from` (accepted) towards `limit`: steps that double
// until one is refused, then halving between the two.
int64_t LastAccepted(const LoadedModule& loaded, const TerminologyParameter& parameter, int64_t from, int64_t limit)
{
    const int64_t direction = limit > from ? 1 : -1;
    int64_t good = from, step = 1;
    int64_t bad = limit + direction; // beyond the limit: never tried
    while (good != limit) {
        const int64_t next = (limit - good) * direction <= step ? limit : good + step * direction;
        if (!Accepts(loaded, parameter, next)) {
            bad = next;
            break;
        }
        good = next;
        step *= 2;
    }
    if (bad == limit + direction)
        return limit;
    while ((bad - good) * direction > 1) {
        const int64_t middle = good + (bad - good) / 2;
        (Accepts(loaded, parameter, middle) ? good : bad) = middle;
    }
    return good;
}

std::string RangeWords(const LoadedModule& loaded, const TerminologyParameter& parameter, int64_t value)
{
    const int64_t low = LastAccepted(loaded, parameter, value, INT32_MIN);
    const int64_t high = LastAccepted(loaded, parameter, value, INT32_MAX);
    if (low == INT32_MIN && high == INT32_MAX)
        return "any whole number (the module checks no limit)";
    if (low == INT32_MIN)
        return "a whole number up to " + std::to_string(high);
    if (high == INT32_MAX)
        return "a whole number from " + std::to_string(low);
    return "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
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
    const bool hasRun = TrialRun(loaded, Descriptor{}, &unset) == noErr;
    out << "settings (--set NAME=VALUE; NAME is the name or the key):\n";
    for (const TerminologyParameter& parameter : loaded.terminology.parameters) {
        out << "  " << parameter.name << " (" << CodeText(parameter.key) << "): " << parameter.description << "\n";
        const DescriptorItem* item = hasRun ? unset.Find(parameter.key) : nullptr;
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
