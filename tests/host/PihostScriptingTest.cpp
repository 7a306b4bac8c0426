// pihost and scripting: the module's terminology names the settings, --set plays them back
// through a descriptor, the recorded settings are printed and can be saved and replayed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../ConfigFolder.h"
#include "PihostCommand.h"
#include "host/Document.h"
#include "host/ImageFile.h"
#include "host/ModuleResources.h"
#include "host/SettingsText.h"

namespace {

using pihost::Descriptor;
using pihost::DescriptorItem;

using namespace pihosttest;

const std::string kTorvin = kDist + "/Torvin.so";

// Each test gets a fresh white page at in.png and no out.png from a run before, so the checks with
// Exists(output) see only what the test's own run wrote.
class PihostScripting : public ::testing::Test {
protected:
    void SetUp() override
    {
        pihost::Document white;
        white.width = white.height = 4;
        // 48 values, 4 by 4 pixels times 3 channels, each 255, so the page is white.
        white.pixels.assign(4 * 4 * 3, 255);
        std::string error;
        ASSERT_TRUE(pihost::WriteDocument(input, white, error)) << error;
        // Removes the output left by an earlier test; if there is none, the call just fails, which
        // is ignored.
        std::remove(output.c_str());
    }
    // The options go last, after the module, the input and the output, so each test passes only
    // what it checks.
    std::string Run(const std::string& options) const
    {
        return "run " + kTorvin + " " + input + " " + output + " " + options;
    }

    // Both paths are set when the fixture is built, before SetUp runs, so SetUp can already write
    // to them.
    const std::string input = Work() + "in.png";
    const std::string output = Work() + "out.png";
};

TEST_F(PihostScripting, InfoListsThePropertiesAndTerminologyInOrder)
{
    const Outcome info = Pihost("info " + kTorvin);
    ASSERT_EQ(info.status, 0) << info.err;
    // Each search starts where the last match began, so the test fails when a property or term is
    // missing and also when two come out of order.
    size_t at = 0;
    for (const char* expected :
         {"'kind' '8BFM'", "'name' \"Torvin v2.2\"", "'catg' \"Korvane\"", "'vers' 4.0",
          "'8664' \"PluginMain\"", "'hstm'", "'mode' RGB CMYK", "'enbl'", "'fici'", "\"flagcolor\"",
          "\"fillcolor\"", "\"palette\"", "\"tolerance\"", "\"randomcolors\"", "\"measurearea\"",
          "\"flagareas\"", "\"joinareas\"", "\"flagsize\"", "\"joinsize\"", "\"paintgreypixels\""}) {
        const size_t found = info.out.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected << "\n" << info.out;
        at = found;
    }
}

// The module is asked: its defaults, the limits its start step enforces, and for Sarvel the
// depth its dialog last confirmed, which a run without the setting uses.
TEST_F(PihostScripting, InfoGivesEachSettingsValueWhenNotSetAndItsRange)
{
    const std::string config = Work() + "config";
    // The folder is emptied first, so no preferences from an earlier run change the 'when not set'
    // values; pihost is pointed at it through XDG_CONFIG_HOME below.
    std::system(("rm -rf " + config + " && mkdir -p " + config).c_str());
    const std::string sarvel = kDist + "/Sarvel.so";
    struct Case {
        const char* name;
        std::string module;
        std::string prefs; // Sarvel's remembered settings; empty: none
        std::vector<std::string> lines;
    } cases[] = {
        {"Torvin", kTorvin, "",
         {"  tolerance ('Tlrn'): fill tolerance\n      a whole number from 0 to 100; when not set: 0\n",
          "  flagsize ('FlgS'): flag size\n      a whole number from 0 to 1000; when not set: 20\n",
          "  fillcolor ('BckC'): fill color\n      a colour R,G,B, each from 0 to 65535; when not set: "
          "65535,65535,65535\n",
          "  palette ('PltF'): fill palette file\n      a file path; when not set: empty\n",
          "  paintgreypixels ('PaAp'): paint grey pixels\n      true or false; when not set: true\n"}},
        {"Sarvel", sarvel, "",
         {"  Maximum Depth ('MxLv'): Maximum paint depth level\n      any whole number (the module checks no "
          "limit); when not set: 256\n",
          "      true or false; when not set: false\n"}},
        {"Sarvel remembering", sarvel, "1400002156 1 5 W ",
         {"      any whole number (the module checks no limit); when not set: 5\n",
          "      true or false; when not set: true\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so a case with no prefs text sees no file left by the case
        // before it.
        std::remove((config + "/Sarvel Prefs").c_str());
        if (!c.prefs.empty())
            WriteBytes(config + "/Sarvel Prefs", c.prefs);
        const Outcome info = Pihost("info " + c.module, "XDG_CONFIG_HOME=" + config + " ");
        ASSERT_EQ(info.status, 0) << info.err;
        // The settings list must open the output, not merely appear somewhere in it.
        EXPECT_EQ(info.out.rfind("settings (--set NAME=VALUE", 0), 0u) << info.out;
        for (const std::string& line : c.lines)
            EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
    }
}

TEST_F(PihostScripting, SetValuesArePlayedBackAndTheRecordingIsPrinted)
{
    // The names are given as FillColor and as the key RanD, and randomcolors as 1; the recording
    // prints lowercase names and true, so names match without regard to case, and a key works as
    // well as a name.
    const Outcome run = Pihost(Run("--set tolerance=12 --set FillColor=65535,0,0 --set RanD=1"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("fillcolor=65535,0,0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("tolerance=12\n"), std::string::npos);
    EXPECT_NE(run.out.find("randomcolors=true\n"), std::string::npos);
    EXPECT_NE(run.out.find("flagsize=20\n"), std::string::npos); // unset: the default
    // Everything from the last 'result:' on must be exactly this line, so the result is the last
    // thing printed.
    EXPECT_EQ(run.out.substr(run.out.rfind("result:")), "result: 0\n");
    EXPECT_TRUE(Exists(output));
}

TEST_F(PihostScripting, ValuesBeyondTheLimitsFailTheRunWithoutOutput)
{
    // 101 is in the integer range, so parsing accepts it and the module refuses it: status 3 with
    // the module's answer, not 1.
    const Outcome run = Pihost(Run("--set tolerance=101"));
    EXPECT_EQ(run.status, 3);
    // The output holds only the result line, so no recording is printed for a run the module
    // refused.
    EXPECT_EQ(run.out, "result: -30100\n");
    EXPECT_FALSE(Exists(output));
}

// Each case is a mistake on the command line: status 1, and no 'result:' line, because no step
// ran.
TEST_F(PihostScripting, BadSettingsStopBeforeAnyStep)
{
    struct Case {
        const char* option;
        const char* message;
    } cases[] = {
        {"--set nosuch=1", "no setting named \"nosuch\""},
        {"--set tolerance=12x", "tolerance takes a decimal integer"},
        {"--set tolerance=99999999999", "tolerance=99999999999 is outside -2147483648 to 2147483647"},
        {"--set randomcolors=maybe", "randomcolors takes true, false, 1 or 0"},
        {"--set fillcolor=1,2", "fillcolor takes a colour R,G,B"},
        {"--set fillcolor=1,2,65536", "fillcolor takes a colour R,G,B"},
        {"--set tolerance", "--set takes NAME=VALUE"},
        {"--settings /nonexistent/file", "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const Outcome run = Pihost(Run(c.option));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("result:"), std::string::npos); // no step ran
        EXPECT_FALSE(Exists(output));
    }
}

TEST_F(PihostScripting, ASavedRecordingReplaysToTheSameSettings)
{
    const std::string saved = Work() + "saved.txt";
    // The palette path does not exist, but it is recorded and replayed as text all the same.
    const Outcome first = Pihost(Run("--set joinsize=999 --set palette=/no/such.aco --set flagcolor=1,2,3 "
                                     "--save-settings " + saved));
    ASSERT_EQ(first.status, 0) << first.err;
    const Outcome replay = Pihost(Run("--settings " + saved));
    ASSERT_EQ(replay.status, 0) << replay.err;
    // The whole output must match, recording and result line both, so saving and reading back
    // loses no setting.
    EXPECT_EQ(replay.out, first.out);
    EXPECT_NE(replay.out.find("joinsize=999\n"), std::string::npos);
    EXPECT_NE(replay.out.find("palette=/no/such.aco\n"), std::string::npos);
    EXPECT_NE(replay.out.find("flagcolor=1,2,3\n"), std::string::npos);
}

// The host's presets folder offers its swatch files to the dialog. The native build has no
// window: its dialog is taken as confirmed at once, so a palette played back with it stays
// chosen only when the folder lists the file, and otherwise becomes random colours.
TEST_F(PihostScripting, TheDialogOffersTheSwatchFilesOfThePresetsFolder)
{
    const ScopedConfigFolder config; // the confirmed dialog saves preferences
    const std::string presets = Work() + "Presets";
    // The swatch file must sit in the presets folder's Color Swatches subfolder for the dialog to
    // list it.
    boost::filesystem::create_directories(presets + "/Color Swatches");
    const std::string palette = presets + "/Color Swatches/one.aco";
    // Version 1, one RGB swatch of 10, 20, 250.
    WriteFileBytes(palette, std::string("\0\1\0\1\0\0\x0A\0\x14\0\xFA\0\0\0", 14));
    const std::string shipped = kDist + "/Presets/Color Swatches/Korvane Flats.aco";

    struct Case {
        const char* name;
        std::string options;
        const char* randomColors;
        std::vector<uint8_t> firstPixel; // empty: random
    };
    const Case cases[] = {
        {"listed", "--presets " + presets + " --set \"palette=" + palette + "\"", "false", {10, 20, 250}},
        {"not listed", "--presets " + Work() + "Elsewhere --set \"palette=" + palette + "\"", "true", {}},
        {"the shipped flats beside pihost", "--set \"palette=" + shipped + "\"", "false", {230, 80, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preferences of the case before may hold random colours: the case says.
        const Outcome run = Pihost(Run("--dialog --set randomcolors=false " + c.options));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("randomcolors=") + c.randomColors + "\n"), std::string::npos) << run.out;
        // With random colours no pixel can be expected, so only the printed flag is checked.
        if (c.firstPixel.empty())
            continue;
        pihost::Document flats;
        std::string error;
        ASSERT_EQ(pihost::ReadDocument(output, pihost::DocumentMode::RGB, {}, flats, error), pihost::IoStatus::Done)
            << error;
        // Compares the first three values, the first pixel of the RGB page read back.
        EXPECT_EQ(std::vector<uint8_t>(flats.pixels.begin(), flats.pixels.begin() + 3), c.firstPixel);
    }

    for (const char* bad : {"--foreground 256,0,0", "--background 1,2", "--presets"}) {
        SCOPED_TRACE(bad);
        const Outcome run = Pihost(Run(bad));
        EXPECT_EQ(run.status, 1);
        // The text before the first space is the option's name; for "--presets" there is no space,
        // so find gives npos and substr keeps the whole string.
        EXPECT_NE(run.err.find(std::string(bad).substr(0, std::string(bad).find(' '))), std::string::npos) << run.err;
    }
}

TEST(SettingsText, TheSettingsFileKeepsKeysTypesNestingAndOrder)
{
    Descriptor colour;
    // An item with key 0 is included, so a zero key must survive both forms as well.
    colour.items = {DescriptorItem::Integer(hostapi::FourCC("Rd  "), 65535),
                    DescriptorItem::Integer(0, -7)};
    Descriptor d;
    d.items = {DescriptorItem::Object(hostapi::FourCC("BckC"), hostapi::FourCC("RGBC"), colour),
               DescriptorItem::Text(hostapi::FourCC("PltF"), "C:\\a \"b\"\n\x01"),
               DescriptorItem::Flag(hostapi::FourCC("RanD"), true),
               DescriptorItem::Integer(hostapi::FourCC("Tlrn"), 12)};
    // The float item is built by hand; 0.1 has no exact binary form, so the comparison below
    // checks that the text keeps enough digits to read back the same number.
    DescriptorItem real;
    real.key = hostapi::FourCC("Flt ");
    real.type = typeFloat;
    real.number = 0.1;
    d.items.push_back(real);

    const std::string text = pihost::FormatSettingsFile(d);
    Descriptor back;
    std::string error;
    ASSERT_TRUE(pihost::ParseSettingsFile(text, back, error)) << error << "\n" << text;
    EXPECT_TRUE(back == d) << text;

    // And the handle form the host stores descriptors in.
    Descriptor fromBytes;
    ASSERT_TRUE(pihost::ParseDescriptor(pihost::SerializeDescriptor(d), fromBytes));
    EXPECT_TRUE(fromBytes == d);
    // With the last byte cut off, the handle must be refused, not read past its end.
    std::vector<char> cut = pihost::SerializeDescriptor(d);
    cut.pop_back();
    EXPECT_FALSE(pihost::ParseDescriptor(cut, fromBytes));

    // Each one is a missing value, a value that is no number, an open object, a stray brace, a key
    // of two characters, or a string with no closing quote; each must fail with a message.
    for (const char* bad : {"'Tlrn' 'long'", "'Tlrn' 'long' x", "'BckC' 'Objc' 'RGBC' {",
                            "}", "'Tl' 'long' 1", "'PltF' 'TEXT' \"open"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(pihost::ParseSettingsFile(bad, back, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
