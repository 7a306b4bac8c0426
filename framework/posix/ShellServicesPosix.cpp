// Shell services on Linux desktops: the user's configuration folder stands in for the
// roaming application-data folder (XDG base directories), and the desktop's opener
// (xdg-open) opens web addresses.
#include "framework/ShellServices.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// $XDG_CONFIG_HOME when it is an absolute path, otherwise $HOME/.config; the home folder
// comes from the user database when HOME is not set.
std::string ConfigFolder()
{
    std::string folder;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') {
        folder = configHome;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            const passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/')
            return std::string();
        folder = std::string(home) + "/.config";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Creates `folder` and any missing folder above it, private to the user as the XDG rules
// ask. True when the folder exists afterwards.
bool CreateFolders(const std::string& folder)
{
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos)
            break;
    }
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string RoamingAppDataFolder() { return FitShellPathBuffer(ConfigFolder()); }

std::string AppDataFolder()
{
    const std::string folder = FitShellPathBuffer(ConfigFolder());
    return !folder.empty() && CreateFolders(folder) ? folder : std::string();
}

void OpenWebAddress(const char* address)
{
    if (address == nullptr)
        return;
    // A shell starts the opener in the background and ends at once; waiting for the shell
    // leaves no zombie, and the opener, adopted by init, runs on as long as it likes.
    const char* const argv[] = {"sh", "-c", "xdg-open \"$1\" </dev/null >/dev/null 2>&1 &", "sh",
                                address, nullptr};
    pid_t shell = 0;
    if (posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return;
    int status = 0;
    while (waitpid(shell, &status, 0) < 0 && errno == EINTR) {
    }
}

const char* FolderSeparator() { return "/"; }
