// Where a host's user keeps presets: the rule that turns the host's own presets folder into
// the user's one under the roaming folder. Texts only, so that it is the same everywhere.
#pragma once

#include <string>
#include <vector>

// The name a host folder goes by among the user's presets: cut before a "(" that is not its
// first character, together with the one character before it (normally a blank), so that
// "Host 7 (x64)" gives "Host 7". A name without "(", or starting with it, stays whole.
std::string HostFolderName(const std::string& name);

// The elements that follow the roaming folder to reach the user's presets folder, given the
// elements of the host's presets folder from first to last: "Adobe", the host folder's name
// and "Presets". The last element "Presets" (exact, case counting) is the one matched, and
// the element before it names the host folder. Empty when there is no such element or it
// is the first one: the user's folder is then the roaming folder itself.
std::vector<std::string> UserPresetsElements(const std::vector<std::string>& hostFolderElements);
