// Torvin's preferences file: the settings of the last confirmed dialog, remembered for the
// next one. Three lines of text; the flags are written as raw bytes, not as digits.
#pragma once

#include <iosfwd>
#include <string>

#include "TorvinParams.h"

constexpr const char* kTorvinPrefsName = "Torvin Prefs";

// The roaming folder's text followed directly by the name: users' settings already live at
// that path, next to the roaming folder rather than in it.
std::string TorvinPrefsPath();

// Reads the format over `params`: a value that cannot be read ends the reading and keeps
// the value its field had; a record that fails the validity test returns to the defaults.
void ReadTorvinPrefs(std::istream& in, _STorvinParams& params);
// Writes the format, with LF line ends (the file layer makes them CR LF).
void WriteTorvinPrefs(std::ostream& out, const _STorvinParams& params);

// The file at TorvinPrefsPath. A missing or unreadable file leaves `params` as it was; a
// file that cannot be written is not reported.
void LoadPrefs(CTorvinParams& params);
void SavePrefs(const CTorvinParams& params);
