// The two suites through which a filter finds the host's presets folder: the file-list suite
// (version 5, whose twelfth routine fills a file specification with the folder) and the path
// suite (version 1, whose one routine writes a specification's path into a text buffer).
// The stand-in host implements nothing else of them.
#pragma once

#include <string>

#include "hostapi/PluginInterface.h"

namespace pihost {

const PSGetFileListSuite5* GetFileListSuite();
const PSGetPathSuite1* GetPathSuite();

// The presets folder of the run in progress, as narrow text in the system's code page (the
// host's own encoding of paths); empty outside a run. FilterRun.cpp answers it.
std::string CurrentPresetsFolder();

} // namespace pihost
