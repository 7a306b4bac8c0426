// Both filters in hosts that offer less than pihost's full host, or misbehave: every host
// profile runs them to the end with the pixels of the full host, a cancelled run stops in
// every profile, and a record with fields out of range is refused before any pixel is
// touched.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PihostFiles.h"
#include "host/FilterRun.h"
#include "host/HostProfile.h"
#include "host/PluginModule.h"
#include "tests/ConfigFolder.h"

namespace {

using namespace pihosttest;

const char* const kModules[] = {"Torvin.so", "Sarvel.so", "CloseGaps.so"};

// Line art on white with a few grey (anti-aliased) pixels and one light area that touches
// another only diagonally: both filters and Torvin's clean-up and flagging have work.
void WriteLinePage(const std::string& path)
{
    WritePage(path, 64, 48, [](int32_t x, int32_t y) {
        uint8_t v = x % 16 == 0 || y % 12 == 0 ? 0 : 255;
        if (x % 16 == 1 && y % 3 == 0)
            v = 128;
        if (x > 40 && x < 44 && y > 30 && y < 34)
            v = 0;
        return std::array<uint8_t, 3>{v, uint8_t(x > 48 && y < 12 ? 230 : v), v};
    });
}

// Black but for one red pixel in a corner, and large: at the default depth Sarvel's workers
// are at work long enough for its host thread to look for a cancel.
pihost::Document SlowDocument()
{
    pihost::Document document;
    document.width = document.height = 2500;
    document.pixels.assign(size_t(document.width) * document.height * 3, 0);
    document.pixels[0] = 255;
    return document;
}

pihost::Document LineDocument()
{
    pihost::Document document;
    document.width = 20;
    document.height = 100;
    for (int32_t y = 0; y < document.height; ++y)
        for (int32_t x = 0; x < document.width; ++x) {
            const uint8_t v = x == 7 || y == 4 ? 0 : 255;
            document.pixels.insert(document.pixels.end(), {v, v, v});
        }
    return document;
}

// The same settings give the same page in every profile. The settings are confirmed once in
// the full host's dialog (which keeps them as the filters' preferences); then every profile
// runs the chain with the dialog opening on them, and the profiles that play settings back
// run it scripted as well.
TEST(HostProfiles, SameSettingsGiveTheSamePixelsInEveryProfile)
{
    const ScopedConfigFolder config;
    const std::string folder = Folder();
    WriteLinePage(folder + "page.png");
    const std::string torvin = kDist + "/Torvin.so", sarvel = kDist + "/Sarvel.so";
    const std::string torvinSettings = " --set tolerance=20 --set flagareas=true --set flagsize=6";
    const std::string sarvelSettings = " --set \"Maximum Depth=5\"";
    const std::string chain = "run " + torvin + " " + folder + "page.png ";
    const Outcome confirmed = Pihost(chain + folder + "full.png --dialog" + torvinSettings + " --then " + sarvel +
                                     " --dialog" + sarvelSettings + " --quiet");
    ASSERT_EQ(confirmed.status, 0) << confirmed.err;
    const std::string expected = Slurp(folder + "full.png");
    ASSERT_FALSE(expected.empty());

    for (const pihost::HostProfile& profile : pihost::HostProfiles()) {
        SCOPED_TRACE(profile.name);
        const std::string host = std::string(" --host ") + profile.name;
        const std::string out = folder + profile.name + ".png";
        const Outcome shown = Pihost(chain + out + " --dialog --then " + sarvel + " --dialog" + host + " --quiet");
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(Slurp(out), expected);
        if (profile.behaviour.descriptors != pihost::DescriptorOffer::Full)
            continue;
        const Outcome scripted =
            Pihost(chain + out + torvinSettings + " --then " + sarvel + sarvelSettings + host + " --quiet");
        ASSERT_EQ(scripted.status, 0) << scripted.err;
        EXPECT_EQ(Slurp(out), expected);
    }
}

// Settings cannot be played back to a host without descriptor procedures; pihost says so
// rather than run the filter on something else. Profiles are listed and checked by name.
TEST(HostProfiles, CommandLine)
{
    const Outcome help = Pihost("--help");
    EXPECT_EQ(help.status, 0);
    const Outcome info = Pihost("info " + kDist + "/Torvin.so");
    EXPECT_EQ(info.status, 0);
    for (const pihost::HostProfile& profile : pihost::HostProfiles()) {
        EXPECT_NE(help.out.find(std::string("  ") + profile.name + " "), std::string::npos) << profile.name;
        EXPECT_NE(info.out.find(std::string("  ") + profile.name + " "), std::string::npos) << profile.name;
    }

    const std::string folder = Folder();
    WriteLinePage(folder + "page.png");
    const std::string run = "run " + kDist + "/Torvin.so " + folder + "page.png " + folder + "out.png";
    const Outcome unknown = Pihost(run + " --host nosuch");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("--host takes PROFILE, not \"nosuch\""), std::string::npos) << unknown.err;
    const Outcome played = Pihost(run + " --host minimal --set tolerance=3");
    EXPECT_EQ(played.status, 1);
    EXPECT_NE(played.err.find("plays no settings back"), std::string::npos) << played.err;
    const Outcome batch = Pihost("batch " + kDist + "/Torvin.so --host dialog-every-run --out " + folder + "b " +
                                 folder + "page.png");
    EXPECT_EQ(batch.status, 1);
    EXPECT_FALSE(Exists(folder + "out.png"));
}

class HostProfileRuns : public ::testing::Test {
protected:
    // Runs the module on `document` in the host of `profile`, the options changed by `adjust`.
    pihost::RunResult Run(const char* module, const pihost::HostBehaviour& behaviour, pihost::Document& document,
                          const std::function<void(pihost::RunOptions&)>& adjust = {})
    {
        pihost::PluginModule loaded;
        std::string error;
        EXPECT_TRUE(loaded.Load(kDist + "/" + module, "PluginMain", error)) << error;
        if (loaded.Entry() == nullptr)
            return {};
        pihost::RunOptions options;
        options.offersDescriptors = true;
        options.host = behaviour;
        if (adjust)
            adjust(options);
        // Torvin's random colours start the same sequence on every new thread.
        pihost::RunResult run;
        std::thread([&] { run = pihost::RunFilter(loaded.Entry(), document, options); }).join();
        return run;
    }

    const ScopedConfigFolder config;
};

// The user cancels at the first check in every profile: the run stops with the host told
// (Torvin answers userCanceledErr, Sarvel stops and answers 0), and nothing is left behind.
TEST_F(HostProfileRuns, CancelledInEveryProfile)
{
    for (const char* module : kModules)
        for (const pihost::HostProfile& profile : pihost::HostProfiles()) {
            SCOPED_TRACE(std::string(module) + " in " + profile.name);
            pihost::Document document = std::string(module) == "Sarvel.so" ? SlowDocument() : LineDocument();
            // The dialog step gives the settings to the hosts that play none back.
            const pihost::RunResult run = Run(module, profile.behaviour, document, [](pihost::RunOptions& options) {
                options.wantsParameters = true;
                options.abort = [] { return true; };
            });
            if (std::string(module) == "Torvin.so") {
                EXPECT_TRUE(run.abortAnswered);
                EXPECT_EQ(run.result, userCanceledErr);
            } else {
                // Sarvel's host thread looks for a cancel only while its workers are at work:
                // a pass they end before its first look is complete, and answers 0.
                EXPECT_EQ(run.result, run.abortAnswered ? userCanceledErr : noErr);
            }
            EXPECT_EQ(run.leakedHandles, 0u);
            EXPECT_EQ(run.openDescriptorTokens, 0u);
        }
}

// A host whose handle sizes answer 0 and whose size changes do nothing still gets back, in
// the start step, the settings stored in the parameters step; the block kept from an earlier
// run, whose size the filter cannot learn, is replaced by one of the host's own rather than
// read or written past its end.
TEST_F(HostProfileRuns, ForgetfulHandlesKeepTheSettingsOfTheRun)
{
    const pihost::HostBehaviour forgetful = pihost::FindHostProfile("forgetful-handles")->behaviour;
    for (const char* module : kModules) {
        SCOPED_TRACE(module);
        pihost::Document expected = LineDocument();
        std::vector<char> block;
        // The same dialog step in the full host.
        ASSERT_EQ(Run(module, {}, expected, [&](pihost::RunOptions& o) {
                      o.wantsParameters = true;
                      o.host.descriptors = pihost::DescriptorOffer::None;
                      o.parameterBlock = &block;
                  }).result,
                  noErr);
        for (const size_t kept : {size_t(0), size_t(1), block.size()}) {
            SCOPED_TRACE(kept);
            std::vector<char> keptBlock(block.begin(), block.begin() + std::ptrdiff_t(kept));
            pihost::Document document = LineDocument();
            const pihost::RunResult run = Run(module, forgetful, document, [&](pihost::RunOptions& o) {
                o.wantsParameters = true;
                o.host.descriptors = pihost::DescriptorOffer::None;
                o.parameterBlock = &keptBlock;
            });
            EXPECT_EQ(run.result, noErr);
            EXPECT_EQ(run.leakedHandles, 0u);
            EXPECT_EQ(keptBlock, block);
            EXPECT_EQ(document.pixels, expected.pixels);
        }
    }
}

// Record fields out of range: the start step refuses with -30100 before it asks for data,
// so the image stays as it was and no progress is shown.
TEST_F(HostProfileRuns, RecordFieldsOutOfRangeAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(FilterRecord&)> edit;
        bool isSarvelOnly = false;
    };
    const Case cases[] = {
        {"planes 0", [](FilterRecord& r) { r.planes = 0; }},
        {"planes -1", [](FilterRecord& r) { r.planes = -1; }},
        {"planes -32768", [](FilterRecord& r) { r.planes = -32768; }},
        {"planes 256", [](FilterRecord& r) { r.planes = 256; }},
        {"layer planes -3", [](FilterRecord& r) { r.filterCase = 4; r.outLayerPlanes = -3; }},
        {"layer planes 300", [](FilterRecord& r) { r.filterCase = 4; r.outLayerPlanes = 300; }},
        {"filter case 0", [](FilterRecord& r) { r.filterCase = 0; }},
        {"filter case 8", [](FilterRecord& r) { r.filterCase = 8; }},
        {"filter case -1", [](FilterRecord& r) { r.filterCase = -1; }},
        {"filter case 6, which Sarvel cannot filter", [](FilterRecord& r) { r.filterCase = 6; r.outLayerPlanes = 3; },
         true},
        {"filter rectangle past the right edge", [](FilterRecord& r) { r.filterRect.right = int16_t(r.imageSize.h + 1); }},
        {"filter rectangle above the top", [](FilterRecord& r) { r.filterRect.top = -1; }},
        {"filter rectangle upside down", [](FilterRecord& r) { r.filterRect = Rect{5, 0, 2, 4}; }},
        {"image size negative", [](FilterRecord& r) { r.imageSize.v = -10; r.filterRect = Rect{0, 0, 0, 0}; }},
    };
    for (const char* module : kModules)
        for (const Case& c : cases) {
            if (c.isSarvelOnly && std::string(module) != "Sarvel.so")
                continue;
            SCOPED_TRACE(std::string(module) + ": " + c.name);
            const pihost::Document original = LineDocument();
            pihost::Document document = original;
            int progressCalls = 0;
            const pihost::RunResult run = Run(module, {}, document, [&](pihost::RunOptions& o) {
                o.editRecord = c.edit;
                o.progress = [&](int32_t, int32_t) { ++progressCalls; };
            });
            EXPECT_EQ(run.result, filterBadParameters);
            EXPECT_EQ(document.pixels, original.pixels);
            EXPECT_EQ(progressCalls, 0);
            EXPECT_EQ(run.leakedHandles, 0u);
        }
}

} // namespace
