// Where the stand-in host keeps its presets (the swatch folder "Color Swatches" among them):
// a folder the user names, or by default the folder "Presets" beside the host's program.
#pragma once

#include <string>

namespace pihost {

// The folder "Presets" beside the host's program, as an absolute UTF-8 path. Empty when the
// program's folder is unknown.
std::string DefaultPresetsFolder();

// `folder` (UTF-8) made absolute against the current folder.
std::string AbsoluteFolder(const std::string& folder);

} // namespace pihost
