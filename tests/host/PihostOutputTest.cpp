// pihost's outputs appear whole or not at all: a run interrupted by Ctrl-C (a signal sent to
// the process) or failing to write ends with its status and leaves the target as it was,
// with no temporary file beside it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PihostFiles.h"

namespace {

using namespace pihosttest;

TEST(PihostOutput, CtrlCDuringTorvinCancelsWithoutOutput)
{
    const std::string folder = Folder();
    WritePage(folder + "page.png", 300, 200, [](int32_t x, int32_t) {
        const uint8_t v = x % 50 == 0 ? 0 : 255;
        return std::array<uint8_t, 3>{v, v, v};
    });
    // Torvin opens its palette in its start step: a pipe as the palette holds it there until
    // the test has sent Ctrl-C, so the signal comes while the filter runs.
    const std::string palette = folder + "palette.aco";
    ASSERT_EQ(mkfifo(palette.c_str(), 0600), 0);
    BackgroundRun run({"run", kDist + "/Torvin.so", folder + "page.png", folder + "flats.png", "--set",
                       "palette=" + palette});
    int writer = -1;
    for (auto end = std::chrono::steady_clock::now() + kPatience; writer < 0 && std::chrono::steady_clock::now() < end;) {
        writer = open(palette.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(writer, 0) << "Torvin never opened its palette";
    run.Signal(SIGINT);
    close(writer); // an empty palette: random colours, and the run goes on to its first row

    const Outcome o = run.Wait(kPatience);
    EXPECT_EQ(o.status, 130) << o.err;
    EXPECT_EQ(LastLine(o.out), "result: -128\n") << o.out;
    EXPECT_NE(o.err.find("pihost: cancelled; " + folder + "flats.png was not written"), std::string::npos) << o.err;
    EXPECT_EQ(Entries(folder), (std::set<std::string>{"page.png", "palette.aco"}));
}

// Interrupts `run` once its log shows a quarter done: it must end as cancelled, leaving
// nothing in `folder` but its input.
void ExpectCtrlCCancelsWithoutOutput(BackgroundRun& run, const std::string& folder, const std::string& input,
                                     const std::string& output)
{
    for (auto end = std::chrono::steady_clock::now() + kPatience;
         Slurp(Work() + "stderr.txt").find("25% done") == std::string::npos;) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "no progress shown";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.Signal(SIGINT);

    const Outcome o = run.Wait(kPatience);
    EXPECT_EQ(o.status, 130) << o.err;
    EXPECT_EQ(LastLine(o.out), "result: -128\n") << o.out;
    EXPECT_NE(o.err.find("pihost: cancelled; " + folder + output + " was not written"), std::string::npos) << o.err;
    EXPECT_EQ(Entries(folder), (std::set<std::string>{input}));
}

TEST(PihostOutput, CtrlCDuringSarvelCancelsWithoutOutput)
{
    const std::string folder = Folder();
    // The signal comes once a quarter is done (progress goes to the log one quarter a line).
    WriteSlowSarvelPage(folder + "flats.png");
    BackgroundRun run({"run", kDist + "/Sarvel.so", folder + "flats.png", folder + "final.png", "--set",
                       "Maximum Depth=65535"});
    ExpectCtrlCCancelsWithoutOutput(run, folder, "flats.png", "final.png");
}

TEST(PihostOutput, CtrlCDuringCloseGapsCancelsWithoutOutput)
{
    const std::string folder = Folder();
    // A dense grid of thick lines, every one cut short: thinning them takes rounds enough to
    // show a quarter done (the signal comes then), and line ends everywhere keep the engine at
    // work for a while after.
    WritePage(folder + "page.png", 3000, 3000, [](int32_t x, int32_t y) {
        const bool isLine = (x % 24 < 8 && y % 60 > 6) || (y % 24 < 8 && x % 60 > 6);
        const uint8_t v = isLine ? 0 : 255;
        return std::array<uint8_t, 3>{v, v, v};
    });
    BackgroundRun run({"run", kDist + "/CloseGaps.so", folder + "page.png", folder + "closed.png"});
    ExpectCtrlCCancelsWithoutOutput(run, folder, "page.png", "closed.png");
}

// A page of random colours, none black (red above 8): Sarvel leaves it as it is, and its
// PNG is large.
void WriteNoisePage(const std::string& path)
{
    std::mt19937 random(7);
    WritePage(path, 300, 300, [&](int32_t, int32_t) {
        return std::array<uint8_t, 3>{uint8_t(random() % 247 + 9), uint8_t(random()), uint8_t(random())};
    });
}

TEST(PihostOutput, AFullDiskIsReportedAndLeavesTheOldFile)
{
    const std::string folder = Folder();
    WriteNoisePage(folder + "flats.png");
    const std::string output = folder + "final.png";
    const std::string run = "run " + kDist + "/Sarvel.so " + folder + "flats.png ";

    struct Case {
        const char* name;
        std::string args;
        std::string prefix;
        std::string reason;
    };
    const Case cases[] = {
        {"image to a full device", run + "/dev/full", "", "cannot write /dev/full: No space left on device"},
        // The file size limit stands in for a full disk: writes fail past it (and the signal
        // the system would send instead is ignored, as a shell can arrange).
        {"image beyond the size limit", run + output, "trap '' XFSZ; ulimit -f 64; ",
         "cannot write " + output + ": File too large"},
        {"settings to a full device", run + output + " --save-settings /dev/full", "",
         "cannot write /dev/full: No space left on device; " + output + " was not written either"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(output, "old");
        const Outcome o = Pihost(c.args, c.prefix);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find("pihost: " + c.reason), std::string::npos) << o.err;
        EXPECT_EQ(LastLine(o.out), "result: 0\n");
        EXPECT_EQ(Slurp(output), "old");
        EXPECT_EQ(Entries(folder), (std::set<std::string>{"flats.png", "final.png"}));
    }
}

TEST(PihostOutput, ASuccessfulRunReplacesTheOldFileAndKeepsItsAccessRights)
{
    const std::string folder = Folder();
    WriteNoisePage(folder + "flats.png");
    const std::string output = folder + "final.png", settings = folder + "settings.txt";
    WriteBytes(output, "old");
    WriteBytes(settings, "old");
    chmod(output.c_str(), 0640);
    const Outcome o = Pihost("run " + kDist + "/Sarvel.so " + folder + "flats.png " + output + " --save-settings " +
                             settings);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Slurp(output), Slurp(folder + "flats.png")); // nothing black: the same pixels, the same encoder
    EXPECT_NE(Slurp(settings).find("'MxLv' 'long' 256"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(output.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(folder), (std::set<std::string>{"flats.png", "final.png", "settings.txt"}));
}

} // namespace
