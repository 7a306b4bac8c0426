// The settings of a module in plain words, for `pihost info`: each scripting parameter with
// its name, key, kind of value, the value a run uses when it is not set, and the range the
// module accepts. The module itself is asked, not a table of pihost's: short runs on a
// blank page play back nothing (what it records then is its value when unset) and, for
// whole numbers, trial values (the range is the run of values around that one which its
// start step accepts).
#pragma once

#include <string>

#include "LoadedModule.h"

namespace pihost {

std::string DescribeSettingsGuide(const LoadedModule& loaded);

} // namespace pihost
