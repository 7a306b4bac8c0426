// The settings of a module in plain words, for `pihost info`: each scripting parameter with
// its name, key, kind of value, the value a run uses when it is not set, and the range the
// module accepts. The module itself is asked, not a table of pihost's: short runs on a
// blank page play back nothing (what it records then is its value when unset) and, for
// whole numbers, trial values (the range is the run of values around that one which its
// start step accepts).
#pragma once

#include <cstdint>
#include <string>

#include "Descriptor.h"
#include "LoadedModule.h"

namespace pihost {

std::string DescribeSettingsGuide(const LoadedModule& loaded);

// A whole-number setting played back that the module refuses, or would keep as another
// number (the low bits of a value it stores in fewer): which one, and why in plain words,
// such as "is outside 0 to 100". Found the same way, by short runs on a blank page.
struct SettingProblem {
    const TerminologyParameter* parameter = nullptr; // null: none found
    int32_t value = 0;
    bool isRefused = false; // the module refuses it (otherwise it would keep another number)
    std::string reason;
};

// Whether the module takes `settings` as they are; when not, the setting to blame (none
// found: the module refuses them together, or for a reason other than a range).
bool CheckSettings(const LoadedModule& loaded, const Descriptor& settings, SettingProblem& problem);
// The setting to blame when a run played back with `settings` was refused.
SettingProblem FindRefusedSetting(const LoadedModule& loaded, const Descriptor& settings);

} // namespace pihost
