// pihost on inputs a new user gets wrong: files of the wrong kind or size, settings out of
// range or of another module, long names, read-only folders and a batch that is killed.
// Each ends with a short message naming what is wrong, the documented status, and nothing
// written; none may crash, wait forever or fill memory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "PihostFiles.h"
#include "host/Batch.h"

namespace {

using namespace pihosttest;

const std::string kTorvin = kDist + "/Torvin.so";
const std::string kSarvel = kDist + "/Sarvel.so";

std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "'Nest' 'Objc' 'Clss' {\n";
    text += "'Tlrn' 'long' 1\n";
    for (int i = 0; i < depth; ++i)
        text += "}\n";
    return text;
}

void WriteSmallPage(const std::string& path)
{
    WritePage(path, 12, 9, [](int32_t x, int32_t y) {
        const uint8_t v = x == 5 || y == 4 ? 0 : 255;
        return std::array<uint8_t, 3>{v, v, v};
    });
}

// A command that fails: its arguments, the exit status and a part of its message.
struct CommandCase {
    const char* name;
    std::string args;
    int status;
    std::string message;
};

size_t LineCount(const std::string& text)
{
    size_t lines = 0;
    for (char ch : text)
        lines += ch == '\n' ? 1 : 0;
    return lines;
}

// Printable but for line ends: nothing of a binary file reaches the terminal raw.
bool IsPlainText(const std::string& text)
{
    for (unsigned char ch : text)
        if (ch != '\n' && (ch < 0x20 || ch >= 0x7F))
            return false;
    return true;
}

TEST(PihostInputs, BadInputsEndWithOneShortMessageAndNothingWritten)
{
    const std::string folder = Folder();
    WriteSmallPage(folder + "page.png");
    WriteBytes(folder + "deep.txt", Nested(20000)); // overflowed the stack of a recursive reader
    WriteBytes(folder + "deep-enough.txt", Nested(16));
    WriteBytes(folder + "large.txt", std::string(2 << 20, '#'));
    WriteBytes(folder + "list.txt", folder + "page.png\n");
    ASSERT_EQ(mkfifo((folder + "fifo").c_str(), 0600), 0);
    const std::string out = folder + "out.png";
    const std::string run = "run " + kTorvin + " " + folder + "page.png " + out + " ";
    const std::string batch = "batch " + kTorvin + " --out " + folder + "pages ";

    const CommandCase cases[] = {
        {"settings nested 20,000 deep", run + "--settings " + folder + "deep.txt", 1, "objects nest more than 16 deep"},
        {"the same in a batch", batch + "--settings " + folder + "deep.txt @" + folder + "list.txt", 1,
         "objects nest more than 16 deep"},
        {"settings from a device", run + "--settings /dev/zero", 1, "/dev/zero: it is not a plain file"},
        {"settings from a pipe", run + "--settings " + folder + "fifo", 1, "fifo: it is not a plain file"},
        {"settings from a folder", run + "--settings " + folder, 1, "it is a folder"},
        {"settings too large", run + "--settings " + folder + "large.txt", 1, "larger than 1024 KB"},
        {"an image given as settings", run + "--settings " + folder + "page.png", 1,
         "not a settings file: it holds binary data"},
        {"a page list from a device", batch + "@/dev/zero", 1, "cannot read /dev/zero: it is not a plain file"},
        {"a page list from a pipe", batch + "@" + folder + "fifo", 1, "it is not a plain file"},
        {"a number no setting holds", run + "--set tolerance=2147483648", 1,
         "tolerance=2147483648 is outside -2147483648 to 2147483647"},
        {"too many pages at once", batch + "--jobs 100000 " + folder + "page.png", 1,
         "--jobs takes N, a whole number from 1 to 1024, not \"100000\""},
        {"a number beyond any count", batch + "--jobs 99999999999999999999 " + folder + "page.png", 1,
         "--jobs takes N, a whole number from 1 to 1024"},
        {"an unknown option", run + "--frobnicate", 1, "unknown option of run --frobnicate"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A wait on the pipe would hang the test: the shell's timeout ends it with 124.
        const Outcome o = Pihost(c.args, "timeout 60 ");
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(o.err.rfind("pihost: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_LE(LineCount(o.err), 2u) << "an error and where the help is, not the whole help:\n" << o.err;
        EXPECT_TRUE(IsPlainText(o.err)) << o.err;
        EXPECT_EQ(Entries(folder), (std::set<std::string>{"page.png", "deep.txt", "deep-enough.txt", "large.txt",
                                                          "list.txt", "fifo"}));
    }

    // Nesting as deep as a descriptor handle holds is read (and refused by the filter only
    // if its values are wrong).
    const Outcome deepEnough = Pihost(run + "--settings " + folder + "deep-enough.txt --quiet");
    EXPECT_EQ(deepEnough.status, 0) << deepEnough.err;
}

TEST(PihostInputs, AUsageErrorSaysWhereTheHelpIs)
{
    const Outcome o = Pihost("run " + kTorvin + " in.png out.png --mode grey");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "pihost: --mode takes rgb|cmyk, not \"grey\"\n"
                     "pihost: `pihost --help` lists the commands and options\n");
    EXPECT_EQ(o.out, "");
}

TEST(PihostInputs, OutOfRangeSettingsNameTheSettingAndItsRange)
{
    const std::string folder = Folder();
    WriteSmallPage(folder + "page.png");
    WriteBytes(folder + "tolerance.txt", "'Tlrn' 'long' 500\n");
    WriteBytes(folder + "list.txt", folder + "page.png\n");
    const std::string page = " " + folder + "page.png " + folder + "out.png ";
    const CommandCase cases[] = {
        {"tolerance", "run " + kTorvin + page + "--set tolerance=101", 3,
         "answered -30100 (filterBadParameters): tolerance=101 is outside 0 to 100, the range the module accepts; " +
             folder + "out.png was not written"},
        {"flag size", "run " + kTorvin + page + "--set flagsize=1001", 3, "flagsize=1001 is outside 0 to 1000"},
        {"a settings file's value", "run " + kTorvin + page + "--settings " + folder + "tolerance.txt", 3,
         "tolerance=500 (from " + folder + "tolerance.txt) is outside 0 to 100"},
        {"a value refused before the page is read", "run " + kTorvin + page + "--set tolerance=70000", 3,
         "tolerance=70000 is outside 0 to 100, the range the module accepts; nothing was run"},
        {"a step of a chain", "run " + kTorvin + page + "--then " + kTorvin + " --set joinsize=1001", 3,
         "step 2 (Torvin v2.2) answered -30100 (filterBadParameters): joinsize=1001 is outside 0 to 1000"},
        // Sarvel keeps its depth in 16 bits: 70000 would run as 4464, -1 as 65535.
        {"a depth the module would wrap", "run " + kSarvel + page + "--set \"Maximum Depth=70000\"", 1,
         "Maximum Depth=70000 is outside 0 to 65535, the numbers the module keeps: it would take it as 4464"},
        {"a negative depth", "run " + kSarvel + page + "--set \"Maximum Depth=-1\"", 1,
         "it would take it as 65535"},
        {"a batch refuses before any page", "batch " + kTorvin + " --set tolerance=101 --out " + folder + "pages @" +
                                                folder + "list.txt",
         3, "tolerance=101 is outside 0 to 100, the range the module accepts; nothing was run"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = Pihost(c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_EQ(Entries(folder), (std::set<std::string>{"page.png", "tolerance.txt", "list.txt"}));
    }
    // The whole range is taken as given.
    for (const char* depth : {"0", "65535"}) {
        SCOPED_TRACE(depth);
        const Outcome o = Pihost("run " + kSarvel + page + "--set \"Maximum Depth=" + depth + "\"");
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find(std::string("Maximum Depth=") + depth + "\n"), std::string::npos) << o.out;
    }
}

TEST(PihostInputs, StrangeSettingsFilesAreReportedByKey)
{
    const std::string folder = Folder();
    WriteSmallPage(folder + "page.png");
    const std::string run = "run " + kTorvin + " " + folder + "page.png " + folder + "out.png --quiet --settings ";
    ASSERT_EQ(Pihost("run " + kSarvel + " " + folder + "page.png " + folder + "out.png --quiet --save-settings " +
                     folder + "sarvel.txt").status, 0);
    WriteBytes(folder + "odd.txt", "'Tlrn' 'TEXT' \"12\"\n'Zzzz' 'long' 1\n'RanD' 'bool' false\n");
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> warnings;
    } cases[] = {
        {"another module's", "sarvel.txt",
         {"pihost: warning: " + folder + "sarvel.txt: none of its keys is a setting of Torvin v2.2 (is it another "
          "module's settings file?): 'SkCo', 'MxLv'\n"}},
        {"an unknown key and a wrong type", "odd.txt",
         {"'Tlrn' (tolerance) holds a value of type 'TEXT', but Torvin v2.2 takes 'long' there\n",
          "'Zzzz' is not a setting of Torvin v2.2; the filter is handed it all the same\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter decides what it makes of them; here it runs on its defaults.
        const Outcome o = Pihost(run + folder + c.file);
        EXPECT_EQ(o.status, 0) << o.err;
        for (const std::string& warning : c.warnings)
            EXPECT_NE(o.err.find(warning), std::string::npos) << warning << "\n" << o.err;
        EXPECT_EQ(LineCount(o.err), c.warnings.size()) << o.err;
    }
}

TEST(PihostInputs, QuietSilencesTheTransparencyNote)
{
    const std::string folder = Folder();
    pihost::Document page;
    page.width = 4;
    page.height = 3;
    page.planes = 4;
    page.hasTransparency = true;
    page.pixels.assign(4 * 3 * 4, 0);
    std::string error;
    ASSERT_TRUE(pihost::WriteDocument(folder + "clear.png", page, error)) << error;
    const std::string run = "run " + kTorvin + " " + folder + "clear.png " + folder + "out.png";
    EXPECT_NE(Pihost(run).err.find("has transparent pixels"), std::string::npos);
    const Outcome quiet = Pihost(run + " --quiet");
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "");
}

// The temporary file beside an output once had a name 20 bytes longer than the output's:
// names the file system only just takes failed.
TEST(PihostInputs, OutputNamesUpToTheLongestTheFileSystemTakes)
{
    const std::string folder = Folder();
    WriteSmallPage(folder + "page.png");
    for (size_t length : {200u, 244u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".png";
        const std::string settings = std::string(length - 4, 's') + ".txt";
        const Outcome o = Pihost("run " + kTorvin + " " + folder + "page.png " + folder + name + " --quiet" +
                                 " --save-settings " + folder + settings);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(Entries(folder), (std::set<std::string>{"page.png", name, settings}));
        std::remove((folder + name).c_str());
        std::remove((folder + settings).c_str());
    }
}

TEST(PihostInputs, BatchListsSkipBlankLinesAndUnwritableFoldersAreRefusedFirst)
{
    const std::string folder = Folder();
    WriteSmallPage(folder + "a.png");
    WriteSmallPage(folder + "b.png");
    WriteBytes(folder + "list.txt", folder + "a.png\n   \n\t\r\n" + folder + "b.png\n");
    const Outcome listed = Pihost("batch " + kTorvin + " --quiet --out " + folder + "out @" + folder + "list.txt");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(Entries(folder + "out"), (std::set<std::string>{"a.png", "b.png"}));

    // Root writes into a read-only folder; nobody creates files in /proc.
    std::string unwritable = "/proc";
    if (geteuid() != 0) {
        unwritable = folder + "locked";
        mkdir(unwritable.c_str(), 0555);
    }
    const Outcome refused = Pihost("batch " + kTorvin + " --out " + unwritable + " @" + folder + "list.txt");
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("cannot write into the output folder " + unwritable + ": "), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("; nothing was run"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "") << "no page may run";
}

TEST(PihostInputs, BatchOutputPathsUseTheFolder_sSeparator)
{
    EXPECT_EQ(pihost::BatchOutputPath("out", "in/a.png"), "out/a.png");
    EXPECT_EQ(pihost::BatchOutputPath("out/", "in/a.png"), "out/a.png");
    EXPECT_EQ(pihost::BatchOutputPath("/x/out", "a.png"), "/x/out/a.png");
}

// A pipe that nobody writes (as input) or reads (as output) once held pihost in a wait that
// neither Ctrl-C nor a termination request ended.
TEST(PihostInputs, WaitsOnAPipeEndWithCtrlCOrATerminationRequest)
{
    const std::string folder = Folder();
    WriteSmallPage(folder + "page.png");
    ASSERT_EQ(mkfifo((folder + "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int signal;
    } cases[] = {
        {"input, SIGTERM", {"run", kTorvin, folder + "fifo", folder + "out.png"}, SIGTERM},
        {"output, Ctrl-C", {"run", kTorvin, folder + "page.png", folder + "fifo"}, SIGINT},
        {"output, SIGTERM", {"run", kTorvin, folder + "page.png", folder + "fifo"}, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundRun run(c.args);
        // The output waits once the filter has run; the input at once (or is refused).
        const auto started = std::chrono::steady_clock::now();
        while (c.args[3] == folder + "fifo" && Slurp(Work() + "stdout.txt").find("result:") == std::string::npos &&
               std::chrono::steady_clock::now() - started < kPatience)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::seconds(1)); // into the wait
        run.Signal(c.signal);
        const Outcome o = run.Wait(std::chrono::seconds(30));
        // An input that is not a plain file may be refused before any wait.
        EXPECT_TRUE(o.status == 130 || (o.status == 1 && c.args[2] == folder + "fifo")) << o.status << " " << o.err;
        EXPECT_EQ(Entries(folder), (std::set<std::string>{"page.png", "fifo"}));
    }
}

// Process ids of the running pihost processes whose command line holds `text`.
// A file of /proc/PID, or nothing when the process ends while it is read (the read then
// fails with "No such process", which the stream reports by throwing).
std::string ProcFile(const std::string& path)
{
    try {
        return Slurp(path);
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

std::vector<pid_t> ProcessesWith(const std::string& text)
{
    std::vector<pid_t> found;
    for (const std::string& entry : Entries("/proc/")) {
        if (entry.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string command = ProcFile("/proc/" + entry + "/cmdline");
        std::string state = ProcFile("/proc/" + entry + "/stat");
        const size_t close = state.rfind(')');
        if (command.find(text) != std::string::npos && close != std::string::npos && state.size() > close + 2 &&
            state[close + 2] != 'Z')
            found.push_back(pid_t(std::stoi(entry)));
    }
    return found;
}

TEST(PihostInputs, PagesEndWhenTheirBatchIsKilled)
{
    const std::string folder = Folder();
    std::system(("mkdir -p " + folder + "in " + folder + "out " + folder + "tmp").c_str());
    // Black but for one red pixel: at the greatest depth Sarvel takes seconds a page.
    for (const char* name : {"a.png", "b.png"})
        WritePage(folder + "in/" + name, 400, 400, [](int32_t x, int32_t y) {
            return std::array<uint8_t, 3>{uint8_t(x + y == 0 ? 255 : 0), 0, 0};
        });
    BackgroundRun run({"batch", kSarvel, "--set", "Maximum Depth=65535", "--out", folder + "out", "--jobs", "2",
                       folder + "in"},
                      {"TMPDIR=" + folder + "tmp"});
    const auto started = std::chrono::steady_clock::now();
    while (ProcessesWith(folder + "out/").size() < 2 && std::chrono::steady_clock::now() - started < kPatience)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(ProcessesWith(folder + "out/").size(), 2u) << "both pages should have started";
    run.Signal(SIGKILL);
    run.Wait(kPatience);

    // Each page is told as if cancelled, so it leaves nothing behind, not even its temporary file.
    const auto killed = std::chrono::steady_clock::now();
    while (!ProcessesWith(folder + "out/").empty() && std::chrono::steady_clock::now() - killed < kPatience)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ProcessesWith(folder + "out/").empty()) << "pages outlived their batch";
    EXPECT_EQ(Entries(folder + "out"), std::set<std::string>{});
}

} // namespace
