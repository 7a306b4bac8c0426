// The rule that finds the user's presets folder of a host from the host's own presets
// folder: the host folder's name, cut at a parenthesis, under "Adobe" in the roaming folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/PresetsFolders.h"

namespace {

TEST(PresetsFolders, HostFolderNames)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Host 7 (x64)", "Host 7"},
        {"Host 7", "Host 7"},            // no parenthesis: whole
        {"(Beta) Host", "(Beta) Host"},  // starts with one: whole
        {"Host(x64)", "Hos"},            // the character before goes too, blank or not
        {"H (a) (b)", "H"},              // the first parenthesis counts
        {"A(", ""},                      // cut to nothing
        {"", ""},
        {"Caf\xC3\xA9(x64)", "Caf"},     // a character of two UTF-8 bytes goes whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HostFolderName(c.name), c.expected);
    }
}

TEST(PresetsFolders, UserPresetsElementsFromTheHostFolder)
{
    using Elements = std::vector<std::string>;
    struct Case {
        const char* name;
        Elements host;
        Elements expected;
    };
    const Case cases[] = {
        {"usual", {"D:", "/", "Apps", "Host 7 (x64)", "Presets"}, {"Adobe", "Host 7", "Presets"}},
        {"trailing separator", {"D:", "/", "Host", "Presets", "."}, {"Adobe", "Host", "Presets"}},
        {"the last Presets wins", {"/", "Presets", "Host", "Presets", "Sub"}, {"Adobe", "Host", "Presets"}},
        {"case counts", {"/", "Host", "presets"}, {}},
        {"Presets first", {"Presets", "Host"}, {}},
        {"no Presets", {"/", "Apps", "Host"}, {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserPresetsElements(c.host), c.expected);
    }
}

} // namespace
