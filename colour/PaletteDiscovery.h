// The search of the two swatch folders, the user's presets of the host and the host's own,
// for the swatch files the main dialog of Torvin offers.
#pragma once

#include <functional>
#include <string>

#include <boost/filesystem/path.hpp>

// Receives one swatch file found: its full path as a filter keeps paths (the system's code
// page where it holds every character, else UTF-8) and its file name in UTF-8, for showing.
using PaletteSink = std::function<void(const std::string& path, const std::string& name)>;

// The host's presets folder as the host's path suite writes it (the host's own encoding,
// the system's code page on Windows); empty when the host lacks the file-list or the path
// suite.
std::string GetHostPresetsFolder();

// The user's presets folder of the host: the roaming application-data folder followed by
// "Adobe", the host folder's name and "Presets" (UserPresetsElements), or the roaming
// folder alone. Relative when there is no roaming folder.
boost::filesystem::path GetUserPresetsFolder();

// Hands every entry of `presetsFolder`/"Color Swatches" whose extension is ".aco" (case
// counting; folders named so too) to `sink`, in the order the file system lists them. Any
// failure ends this folder's listing quietly; what was handed over stays.
void ListSwatchFolder(const boost::filesystem::path& presetsFolder, const PaletteSink& sink);

// Both folders, the user's first, then the host's. The same folder reached both ways is
// listed twice.
void SearchPaletteFolders(const PaletteSink& sink);
