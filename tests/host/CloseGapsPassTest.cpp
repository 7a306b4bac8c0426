// The flatting pass as a colourist runs it: Close Gaps, then Torvin's fill, then Sarvel's
// painting of the lines, in one pihost run. A panel whose border has a gap ends up one flat
// with the margin without Close Gaps, and a flat of its own with it.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "PihostFiles.h"
#include "host/HostProfile.h"
#include "host/ImageFile.h"
#include "tests/ConfigFolder.h"

namespace {

using namespace pihosttest;

// A panel of 200 by 140 pixels on a page with a wide margin, its border 3 pixels thick and
// cut by a gap of 6 pixels on the top side.
std::array<uint8_t, 3> PanelPage(int32_t x, int32_t y)
{
    const bool isBorder = x >= 40 && x < 240 && y >= 40 && y < 180 && (x < 43 || x >= 237 || y < 43 || y >= 177);
    const bool isGap = y < 43 && x >= 120 && x < 126;
    const uint8_t v = isBorder && !isGap ? 0 : 255;
    return {v, v, v};
}

std::array<uint8_t, 3> ColourAt(const pihost::Document& page, int32_t x, int32_t y)
{
    const uint8_t* p = &page.pixels[(size_t(y) * size_t(page.width) + size_t(x)) * size_t(page.planes)];
    return {p[0], p[1], p[2]};
}

TEST(CloseGapsPass, KeepsAGappedPanelApartFromTheMargin)
{
    const ScopedConfigFolder config;
    const std::string folder = Folder();
    WritePage(folder + "page.png", 280, 220, PanelPage);
    const std::string rest = " --then " + kDist + "/Torvin.so --then " + kDist + "/Sarvel.so --quiet";
    for (const bool closes : {false, true}) {
        SCOPED_TRACE(closes ? "with Close Gaps" : "without");
        const std::string out = folder + (closes ? "closed.png" : "open.png");
        const std::string first = closes ? kDist + "/CloseGaps.so " : kDist + "/Torvin.so ";
        const std::string chain = "run " + first + folder + "page.png " + out +
                                  (closes ? rest : " --then " + kDist + "/Sarvel.so --quiet");
        const Outcome run = Pihost(chain);
        ASSERT_EQ(run.status, 0) << run.err;
        pihost::Document flats;
        std::string error;
        ASSERT_EQ(pihost::ReadDocument(out, pihost::DocumentMode::RGB, [] { return false; }, flats, error), pihost::IoStatus::Done)
            << error;
        const auto panel = ColourAt(flats, 140, 110), margin = ColourAt(flats, 10, 10);
        // Sarvel paints every line, the closure too: no black is left.
        EXPECT_NE(ColourAt(flats, 122, 41), (std::array<uint8_t, 3>{0, 0, 0}));
        EXPECT_EQ(panel != margin, closes);
    }
}

// Every kind of host gets the same closures: the dialog step (confirmed unseen here) in every
// profile, and the settings played back in those that play them back.
TEST(CloseGapsPass, GivesTheSamePixelsInEveryProfile)
{
    const ScopedConfigFolder config;
    const std::string folder = Folder();
    WritePage(folder + "page.png", 280, 220, PanelPage);
    const std::string run = "run " + kDist + "/CloseGaps.so " + folder + "page.png ";
    const Outcome full = Pihost(run + folder + "full.png --dialog --quiet");
    ASSERT_EQ(full.status, 0) << full.err;
    const std::string expected = Slurp(folder + "full.png");
    ASSERT_NE(expected, Slurp(folder + "page.png"));
    for (const pihost::HostProfile& profile : pihost::HostProfiles()) {
        SCOPED_TRACE(profile.name);
        const std::string out = folder + profile.name + ".png", host = std::string(" --host ") + profile.name;
        const Outcome shown = Pihost(run + out + " --dialog" + host + " --quiet");
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(Slurp(out), expected);
        if (profile.behaviour.descriptors != pihost::DescriptorOffer::Full)
            continue;
        const Outcome scripted = Pihost(run + out + " --set \"Maximum Gap=24\"" + host + " --quiet");
        ASSERT_EQ(scripted.status, 0) << scripted.err;
        EXPECT_EQ(Slurp(out), expected);
    }
}

} // namespace
