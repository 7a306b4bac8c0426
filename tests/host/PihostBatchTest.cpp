// Chains of filters on one page and batches of pages: the results equal single runs byte for
// byte; a step or page that fails writes nothing, and in a batch the other pages go on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "PihostFiles.h"

namespace {

using namespace pihosttest;

// Paths of the two modules in the build folder, shared by every test here.
const std::string kTorvin = kDist + "/Torvin.so";
const std::string kSarvel = kDist + "/Sarvel.so";

// Inked cells of a size that `seed` varies, with grey beside the lines (Torvin's clean-up
// has work) and lines two pixels wide (Sarvel has depth to paint).
void WriteInkedPage(const std::string& path, int32_t seed)
{
    // 61 by 47 pixels; with seed 0 the cells are 9 wide and 7 tall, and each seed changes both.
    WritePage(path, 61, 47, [seed](int32_t x, int32_t y) {
        const int32_t across = x % (9 + seed), down = y % (7 + seed);
        // Column 0 of a cell and its rows 0 and 1 are black, column 1 grey, the rest white.
        // Because down < 2 is tested first, the grey stops at the horizontal lines: with seed 0, x
        // = 10 and y = 3 give across 1 and down 3, so 128.
        const uint8_t v = across == 0 || down < 2 ? 0 : across == 1 ? 128 : 255;
        return std::array<uint8_t, 3>{v, v, v};
    });
}

// Torvin flags small areas, then Sarvel paints the lines: the usual pass, settings and all.
const std::string kChain = kTorvin + " --set flagareas=true --set flagsize=30 --then " + kSarvel +
                           " --set \"Maximum Depth=1\" --set \"Paint Remainder White=true\"";

TEST(PihostChain, EqualsOneRunAfterTheOtherAndSavesEachStepsSettings)
{
    const std::string folder = Folder();
    WriteInkedPage(folder + "page.png", 0);
    // The reference: each module run alone, the second on the first's output, with the settings
    // the chain gets.
    ASSERT_EQ(Pihost("run " + kTorvin + " " + folder + "page.png " + folder + "flats.png --quiet"
                     " --set flagareas=true --set flagsize=30").status, 0);
    ASSERT_EQ(Pihost("run " + kSarvel + " " + folder + "flats.png " + folder + "final.png --quiet"
                     " --set \"Maximum Depth=1\" --set \"Paint Remainder White=true\"").status, 0);

    // Without --quiet, so that the printed steps can be checked; each step records its settings to
    // a file of its own.
    const Outcome chain = Pihost("run " + kTorvin + " " + folder + "page.png " + folder + "chain.png" +
                                 " --set flagareas=true --set flagsize=30 --save-settings " + folder + "torvin.txt" +
                                 " --then " + kSarvel + " --set \"Maximum Depth=1\" --set \"Paint Remainder White=true\"" +
                                 " --save-settings " + folder + "sarvel.txt");
    ASSERT_EQ(chain.status, 0) << chain.err;
    EXPECT_EQ(Slurp(folder + "chain.png"), Slurp(folder + "final.png"));
    // For each step the chain prints a header, its settings and its result; the third string holds
    // Torvin's last setting, its result and step 2's header in a row, so the steps ran in order.
    for (const char* line : {"step 1: Torvin v2.2\n", "flagsize=30\n", "paintgreypixels=true\nresult: 0\nstep 2: Sarvel v2.1\n",
                             "Maximum Depth=1\nresult: 0\n"})
        EXPECT_NE(chain.out.find(line), std::string::npos) << line << "\n" << chain.out;

    // Each step's recording replays that step alone.
    const Outcome replay = Pihost("run " + kTorvin + " " + folder + "page.png " + folder + "replay.png --settings " +
                                  folder + "torvin.txt --then " + kSarvel + " --settings " + folder + "sarvel.txt");
    // The replay takes its settings only from the recorded files, so equal bytes show each file
    // reproduces its step.
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(Slurp(folder + "replay.png"), Slurp(folder + "final.png"));
}

TEST(PihostChain, AStepThatFailsWritesNothing)
{
    const std::string folder = Folder();
    WriteInkedPage(folder + "page.png", 0);
    // Every case starts with a Torvin step that would save its settings, so the folder check
    // covers torvin.txt as well as out.png.
    const std::string start = "run " + kTorvin + " " + folder + "page.png " + folder + "out.png --save-settings " +
                              folder + "torvin.txt --then ";
    // Status 3 where a module refused its settings, 1 where pihost refused the chain before
    // running it; `message` is a part the error must hold.
    struct Case {
        const char* name;
        std::string then;
        int status;
        std::string message;
    } cases[] = {
        {"the second step refuses its settings", kTorvin + " --set tolerance=101", 3,
         "step 2 (Torvin v2.2) answered -30100 (filterBadParameters): tolerance=101 is outside 0 to 100, the range "
         "the module accepts; " + folder + "out.png was not written"},
        {"the second step's setting has no such name", kSarvel + " --set depth=3", 1, "depth"},
        {"the second module is missing", folder + "Nothing.so", 1, "cannot load " + folder + "Nothing.so"},
        {"the second step saves over the first's", kSarvel + " --save-settings " + folder + "torvin.txt", 1,
         "one file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = Pihost(start + c.then);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        // Only the input page may remain, although the first step would have succeeded on its own.
        EXPECT_EQ(Entries(folder), std::set<std::string>{"page.png"});
    }
}

TEST(PihostBatch, FlatsAFolderSideBySideAndReportsAndSkipsABrokenPage)
{
    const std::string folder = Folder();
    std::system(("mkdir -p " + folder + "in " + folder + "more " + folder + "single").c_str());
    // Four pages of different cell sizes; one more lies in another folder and is reached through
    // the list.
    for (int32_t seed = 0; seed < 4; ++seed)
        WriteInkedPage(folder + "in/p" + std::to_string(seed) + ".png", seed);
    WriteInkedPage(folder + "more/q.png", 5);
    // broken.png has a page's extension but no image, so it counts as a page and fails; notes.txt
    // is not taken as a page. Six pages are counted: four, broken.png and q.png.
    WriteBytes(folder + "in/broken.png", "not an image");
    WriteBytes(folder + "in/notes.txt", "not a page");
    // The blank line after q.png must not count as a page.
    WriteBytes(folder + "list.txt", folder + "more/q.png\n\n");

    // Folders and @ lists may be mixed; --jobs 3 runs up to three pages at once.
    const Outcome batch = Pihost("batch " + kChain + " --out " + folder + "out --jobs 3 " + folder + "in @" + folder +
                                 "list.txt");
    // Status 4: the batch ran, but a page failed while the others were written.
    EXPECT_EQ(batch.status, 4) << batch.err;
    EXPECT_NE(batch.err.find("cannot read " + folder + "in/broken.png: "), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find(folder + "in/broken.png failed (exit status 1)"), std::string::npos) << batch.err;
    EXPECT_NE(batch.out.find("failed: " + folder + "in/broken.png\n"), std::string::npos) << batch.out;
    EXPECT_NE(batch.out.find("pages: 5 of 6 written\n"), std::string::npos) << batch.out;
    // Each page is written under its own file name in the one output folder, whichever folder it
    // came from; broken.png leaves nothing.
    EXPECT_EQ(Entries(folder + "out"), (std::set<std::string>{"p0.png", "p1.png", "p2.png", "p3.png", "q.png"}));

    for (const std::string page : {"in/p0.png", "in/p1.png", "in/p2.png", "in/p3.png", "more/q.png"}) {
        SCOPED_TRACE(page);
        // "in/p0.png" gives "p0.png".
        const std::string name = page.substr(page.find('/') + 1);
        const std::string single = folder + "single/" + name;
        // Each page alone through the same chain as kChain, to compare byte for byte with what the
        // batch wrote.
        ASSERT_EQ(Pihost("run " + kTorvin + " " + folder + page + " " + single + " --quiet --set flagareas=true"
                         " --set flagsize=30 --then " + kSarvel + " --set \"Maximum Depth=1\""
                         " --set \"Paint Remainder White=true\"").status, 0);
        EXPECT_EQ(Slurp(folder + "out/" + name), Slurp(single));
    }
}

TEST(PihostBatch, RefusesBeforeAnyPageRuns)
{
    const std::string folder = Folder();
    std::system(("mkdir -p " + folder + "in " + folder + "other " + folder + "empty").c_str());
    WriteInkedPage(folder + "in/p.png", 0);
    WriteInkedPage(folder + "other/p.png", 1);
    // `out` carries spaces on both sides so it can sit between other arguments.
    const std::string in = folder + "in", out = " --out " + folder + "out ";
    struct Case {
        const char* name;
        std::string args;
        std::string message;
    } cases[] = {
        {"the output folder is the input folder", kTorvin + " --out " + in + " " + in, "is the input page"},
        {"two pages of one name", kTorvin + out + in + " " + folder + "other/p.png", "would both be written"},
        {"a folder without pages", kTorvin + out + folder + "empty", "holds no PNG, BMP or TIFF files"},
        {"a list that cannot be read", kTorvin + out + "@" + folder + "no-list.txt", "cannot read"},
        {"a module that cannot be loaded", folder + "Nothing.so" + out + in, "cannot load"},
        {"settings a step does not know", kTorvin + " --then " + kSarvel + " --set depth=1" + out + in, "depth"},
        {"a dialog", kTorvin + " --dialog" + out + in, "--dialog and --save-settings take one page"},
        {"no output folder", kTorvin + " " + in, "batch needs --out FOLDER"},
        {"no pages at once", kTorvin + " --jobs 0" + out + in, "--jobs takes N"},
    };
    // Every refusal comes before any page runs: status 1, nothing on stdout, the input folder
    // untouched, nothing written. Entries gives an empty set for a folder that does not exist, so
    // the last check holds whether or not out was made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = Pihost("batch " + c.args);
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(Entries(folder + "in"), std::set<std::string>{"p.png"});
        EXPECT_EQ(Entries(folder + "out"), std::set<std::string>{});
    }
}

TEST(PihostBatch, CtrlCCancelsEveryPageAndLeavesNoFileBehind)
{
    const std::string folder = Folder();
    // tmp becomes TMPDIR below, so any temporary file a page leaves shows there.
    std::system(("mkdir -p " + folder + "in " + folder + "out " + folder + "tmp").c_str());
    // One slow page copied twice; with two jobs every page is still unwritten when the signal
    // comes.
    WriteSlowSarvelPage(folder + "in/a.png");
    for (const char* name : {"b.png", "c.png"})
        std::system(("cp " + folder + "in/a.png " + folder + "in/" + name).c_str());
    // Maximum Depth 65535 makes each page take seconds on the slow page.
    BackgroundRun run({"batch", kSarvel, "--set", "Maximum Depth=65535", "--out", folder + "out", "--jobs", "2",
                       folder + "in"},
                      {"TMPDIR=" + folder + "tmp"}); // where the pages' messages wait
    // The second lets the pages start before the signal.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    run.Signal(SIGINT);

    // Gives up after kPatience with status -1, so a run that ignores the signal fails the test
    // instead of hanging it.
    const Outcome o = run.Wait(kPatience);
    // 130 is the status the usage text lists for a cancelled run.
    EXPECT_EQ(o.status, 130) << o.err;
    EXPECT_NE(o.out.find("pages: 0 of 3 written\n"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("pihost: cancelled; 0 of 3 pages were written"), std::string::npos) << o.err;
    EXPECT_EQ(Entries(folder + "out"), std::set<std::string>{});
    EXPECT_EQ(Entries(folder + "tmp"), std::set<std::string>{});
}

} // namespace
