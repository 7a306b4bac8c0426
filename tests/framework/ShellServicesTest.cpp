// Shell services as the Linux stand-ins give them: the configuration folder by the XDG
// rules, the shell's path-buffer limit, and opening an address without waiting for the
// opener and without leaving a child behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "framework/ShellServices.h"
#include "tests/ConfigFolder.h"

namespace {

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        const char* previous = std::getenv(name);
        hadPrevious_ = previous != nullptr;
        if (hadPrevious_)
            previous_ = previous;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (hadPrevious_)
            setenv(name_, previous_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string previous_;
    bool hadPrevious_ = false;
};

TEST(ShellServices, ThePathBufferKeepsPathsUpTo259Bytes)
{
    for (size_t length : {0u, 1u, 258u, 259u, 260u, 300u}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'x');
        EXPECT_EQ(FitShellPathBuffer(text), length < 260 ? text : std::string());
    }
}

TEST(ShellServices, TheConfigurationFolderFollowsTheXdgRules)
{
    const ScopedEnvironment home("HOME", "/home/someone");
    struct Case {
        const char* name;
        const char* configHome;
        std::string expected;
    } cases[] = {
        {"absolute XDG_CONFIG_HOME", "/data/settings", "/data/settings"},
        {"trailing separators dropped", "/data/settings//", "/data/settings"},
        {"relative XDG_CONFIG_HOME ignored", "settings", "/home/someone/.config"},
        {"empty XDG_CONFIG_HOME ignored", "", "/home/someone/.config"},
        {"no XDG_CONFIG_HOME", nullptr, "/home/someone/.config"},
        {"non-ASCII folder kept byte for byte", "/data/Ren\xC3\xA9", "/data/Ren\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnvironment configHome("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(RoamingAppDataFolder(), c.expected);
    }
}

TEST(ShellServices, FoldersBeyondTheBufferGiveNoPath)
{
    for (size_t length : {258u, 259u, 260u}) {
        SCOPED_TRACE(length);
        const std::string folder = "/" + std::string(length - 1, 'f');
        const ScopedEnvironment configHome("XDG_CONFIG_HOME", folder.c_str());
        EXPECT_EQ(RoamingAppDataFolder(), length < 260 ? folder : std::string());
    }
}

TEST(ShellServices, TheCodePageFolderIsCreatedWhenMissing)
{
    const ScopedConfigFolder config;
    const std::string nested = config.Folder() + "/deeper/still";
    const ScopedEnvironment configHome("XDG_CONFIG_HOME", nested.c_str());
    struct stat info {};
    ASSERT_NE(stat(nested.c_str(), &info), 0);
    EXPECT_EQ(AppDataFolder(), nested);
    EXPECT_EQ(stat(nested.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The roaming lookup only names the folder.
    const std::string other = config.Folder() + "/other";
    const ScopedEnvironment otherHome("XDG_CONFIG_HOME", other.c_str());
    EXPECT_EQ(RoamingAppDataFolder(), other);
    EXPECT_FALSE(FileExists(other));
}

// A stand-in opener on PATH records the address it was given, but only after the test
// lets it go: an OpenWebAddress that waited for its opener would see it give up first.
TEST(ShellServices, AnAddressOpensWithoutWaitingAndLeavesNoChild)
{
    const ScopedConfigFolder scratch;
    const std::string bin = scratch.Root() + "/bin";
    boost::filesystem::create_directories(bin);
    const std::string go = scratch.Root() + "/go";
    const std::string seen = scratch.Root() + "/seen";
    WriteFileBytes(bin + "/xdg-open",
                   "#!/bin/sh\n"
                   "i=0\n"
                   "while [ ! -e '" + go + "' ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                   "[ -e '" + go + "' ] && printf '%s' \"$1\" > '" + seen + ".part' && mv '" +
                       seen + ".part' '" + seen + "'\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string path = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    const ScopedEnvironment pathVariable("PATH", path.c_str());

    const char* address = "https://www.example.org/a?b=c&d='e' f";
    OpenWebAddress(address);
    // Nothing of ours is left to wait for: the shell is gone and the opener belongs to init.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    WriteFileBytes(go, "");
    for (int i = 0; i < 200 && !FileExists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(FileBytes(seen), address);
}

} // namespace
