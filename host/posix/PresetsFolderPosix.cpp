/*
 * Places the presets folder beside the running program, and makes a relative folder absolute
 * against the current working directory. If the system cannot answer, both return their input, or
 * empty text for the presets folder.
 */
#include <limits.h>
#include <unistd.h>

#include "host/PresetsFolder.h"

namespace pihost {

std::string DefaultPresetsFolder()
{
    char program[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return std::string();
    std::string folder(program, size_t(length));
    // Keeps the text up to and including the last slash: "/opt/app/run" becomes "/opt/app/", then
    // "/opt/app/Presets".
    folder.erase(folder.find_last_of('/') + 1);
    return folder + "Presets";
}

std::string AbsoluteFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] == '/')
        return folder;
    char current[PATH_MAX] = {};
    if (getcwd(current, sizeof current) == nullptr)
        return folder;
    return std::string(current) + "/" + folder;
}

} // namespace pihost
