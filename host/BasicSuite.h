// The basic suite. Of the further suites the stand-in host offers the two through which a
// filter finds the host's presets folder (PresetsSuites.h), at exactly the versions asked
// for; for every other AcquireSuite answers "suite not found", as the open-source hosts do.
#pragma once

#include "hostapi/PluginInterface.h"

namespace pihost {

SPBasicSuite* GetBasicSuite();

} // namespace pihost
