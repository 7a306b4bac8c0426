// Where the stand-in host keeps its presets (the swatch folder "Color Swatches" among them):
// a folder the user names, or by default the folder "Presets" beside the host's program.
#pragma once

#include <string>

namespace pihost {

// The folder "Presets" beside the host's program: an absolute path in the system's code
// page (on Windows its short form when the code page cannot hold the long one). Empty when
// the program's folder is unknown.
std::string DefaultPresetsFolder();

// `folder` made absolute against the current folder, in the same encoding.
std::string AbsoluteFolder(const std::string& folder);

} // namespace pihost
