// The basic suite. The stand-in host offers no further suites: AcquireSuite answers
// "suite not found" as the open-source hosts do.
#pragma once

#include "hostapi/PluginInterface.h"

namespace pihost {

SPBasicSuite* GetBasicSuite();

} // namespace pihost
