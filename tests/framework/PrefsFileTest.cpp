// Where the preferences files lie and how they are read and written: as Windows text, on
// every platform, so that both builds agree byte for byte.
#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "framework/PrefsFile.h"
#include "tests/ConfigFolder.h"

namespace {

TEST(PrefsFile, PathsJoinFolderSeparatorAndName)
{
    const std::string roaming = "C:\\Users\\U\\AppData\\Roaming";
    struct Case {
        const char* name;
        std::string folder;
        const char* separator;
        const char* file;
        std::string expected;
    } cases[] = {
        {"no separator", roaming, "", "Torvin Prefs", "C:\\Users\\U\\AppData\\RoamingTorvin Prefs"},
        {"backslash", roaming, "\\", "Sarvel Prefs", "C:\\Users\\U\\AppData\\Roaming\\Sarvel Prefs"},
        {"no folder, no separator", "", "", "Torvin Prefs", "Torvin Prefs"},
        {"no folder, backslash", "", "\\", "Sarvel Prefs", "Sarvel Prefs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrefsFilePath(c.folder, c.separator, c.file), c.expected);
    }
}

TEST(PrefsFile, TextLineEndsAreCrLfOnDiskAndLfToTheReader)
{
    const ScopedConfigFolder scratch;
    const std::string path = scratch.Root() + "/text";
    ASSERT_TRUE(WritePrefsFile(path, PathEncoding::Utf8, [](std::ostream& out) {
        out << "one\ntwo\r\n" << 1234567 << '\n';
    }));
    EXPECT_EQ(FileBytes(path), "one\r\ntwo\r\r\n1234567\r\n");

    // Only a CR directly before LF goes; a lone CR, a CR at the end and every other byte
    // pass unchanged.
    WriteFileBytes(path, std::string("a\r\nb\rc\r\r\nd\0\x1A\r", 13));
    std::string read;
    ASSERT_TRUE(ReadPrefsFile(path, PathEncoding::Utf8, [&read](std::istream& in) {
        read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }));
    EXPECT_EQ(read, std::string("a\nb\rc\r\nd\0\x1A\r", 11));
}

TEST(PrefsFile, MissingFilesAndFoldersAreReportedToTheCaller)
{
    const ScopedConfigFolder scratch;
    bool isCalled = false;
    EXPECT_FALSE(ReadPrefsFile(scratch.Root() + "/none", PathEncoding::SystemCodePage,
                               [&isCalled](std::istream&) { isCalled = true; }));
    EXPECT_FALSE(isCalled);
    EXPECT_FALSE(WritePrefsFile(scratch.Root() + "/no/such/folder", PathEncoding::SystemCodePage,
                                [](std::ostream& out) { out << "x"; }));
}

} // namespace
