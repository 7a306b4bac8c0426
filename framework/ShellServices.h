// What the deliverables ask of the operating system's shell: the user's roaming
// application-data folder, where the preferences files live, and opening a web address in
// the user's browser. Each platform layer implements these; the buffer rule is shared.
#pragma once

#include <cstddef>
#include <string>

// The roaming application-data folder as UTF-8, without a trailing separator; empty when
// the shell cannot give it or when its text does not fit the shell's path buffer.
std::string RoamingAppDataFolder();

// The same folder in the system's code page, created when it does not exist yet; empty
// when the shell cannot give it.
std::string AppDataFolder();

// Asks the shell to open `address` with the default action for its kind, without a parent
// window. Returns at once; a browser that cannot be started is not reported.
void OpenWebAddress(const char* address);

// What separates a folder from an entry's name on this system.
const char* FolderSeparator();

// The shell hands folder paths over in buffers of this many bytes, terminator included.
constexpr std::size_t kShellPathBufferSize = 260;

// `text` when it fits the shell's path buffer with its terminator, otherwise empty: a path
// of 259 bytes is kept whole, one of 260 bytes or more is given up.
std::string FitShellPathBuffer(const std::string& text);
