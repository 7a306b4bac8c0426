// Sarvel's preferences file: the settings of the last confirmed dialog, read again by every
// prepare step. One line of four values, each followed by a blank, without a line end.
#pragma once

#include <iosfwd>
#include <string>

#include "SarvelParams.h"

constexpr const char* kSarvelPrefsName = "Sarvel Prefs";

// The file inside the application-data folder (created when missing).
std::string SarvelPrefsPath();

// Reads the format over `params`. Nothing changes for an empty stream; a value that cannot
// be read ends the reading and keeps the value its field had; a record of another
// signature or version returns to the defaults.
void ReadSarvelPrefs(std::istream& in, _SSarvelParams& params);
void WriteSarvelPrefs(std::ostream& out, const _SSarvelParams& params);

// The file at SarvelPrefsPath. A missing or unreadable file leaves `params` as it was; a
// file that cannot be written is not reported.
void LoadPrefs(CSarvelParams& params);
void SavePrefs(const CSarvelParams& params);
