// The About box of the real modules under Wine: what it shows, its web button, and how it
// closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogTest.h"
#include "HostSteps.h"
#include "LongTexts.h"
#include "StepThread.h"
#include "framework/AboutBoxResources.h"

namespace dialogs {
namespace {

// A distributed module and the product name and version text its About box is expected to show.
struct Module {
    const char* file;
    const char* productName;
    const char* versionText;
};

const Module kModules[] = {
    {"Torvin.8bf", "Torvin", "v2.2 August 2020"},
    {"Sarvel.8bf", "Sarvel", "v2.1 August 2019"},
    {"CloseGaps.8bf", "Close Gaps", "v1.0 December 2026"},
};

class AboutBox : public ::testing::TestWithParam<Module> {};

TEST_P(AboutBox, ShowsTheFiltersTextsAndEscapeClosesIt)
{
    const LoadedFilter filter(DistModule(GetParam().file));
    int16_t result = -1;
    // The About step runs the dialog modally, so it runs on its own thread while this thread
    // drives the box; result stays -1 until the step returns.
    StepThread step([&] { result = RunAboutStep(filter.Entry()); });
    const Dialog box = step.WaitForDialog();
    EXPECT_EQ(box.Caption(), L"About Plug-In");
    EXPECT_EQ(box.Text(kAboutProductId), WideFromUtf8(GetParam().productName));
    EXPECT_EQ(box.Text(kAboutVersionId), WideFromUtf8(GetParam().versionText));
    EXPECT_EQ(box.Text(kAboutNoticeId), WideFromUtf8(kMakerLegalNotice));

    box.PressKey(VK_ESCAPE);
    // Join waits for the step to return, so result holds its answer before it is checked.
    step.Join();
    EXPECT_FALSE(IsWindow(box.Window()));
    EXPECT_EQ(result, 0);
}

TEST_P(AboutBox, WebButtonOpensTheHomeAddressEachTimeAndTheBoxStaysOpen)
{
    // Records each address the web button opens, in a file in the test's folder;
    // WaitForAddresses(n) waits until n have been recorded.
    const AddressRecorder browser(CurrentTestFolder() + "/addresses.txt");
    const LoadedFilter filter(DistModule(GetParam().file));
    int16_t result = -1;
    StepThread step([&] { result = RunAboutStep(filter.Entry()); });
    const Dialog box = step.WaitForDialog();

    const std::string home = kMakerHomeAddress;
    box.Click(kAboutWebButtonId);
    EXPECT_EQ(browser.WaitForAddresses(1), std::vector<std::string>({home}));
    box.Click(kAboutWebButtonId);
    // Each click opens the address once more, so two clicks give two entries.
    EXPECT_EQ(browser.WaitForAddresses(2), std::vector<std::string>({home, home}));
    EXPECT_TRUE(box.IsOpen());

    box.Click(IDOK);
    step.Join();
    EXPECT_EQ(result, 0);
}

// Test names cannot hold spaces, so each instance is named by its product name with the spaces
// removed: "Close Gaps" gives CloseGaps.
INSTANTIATE_TEST_SUITE_P(Modules, AboutBox, ::testing::ValuesIn(kModules),
                         [](const ::testing::TestParamInfo<Module>& info) {
                             std::string name = info.param.productName;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

// Each text goes through a buffer of 64 UTF-16 units: 63 characters show whole, a longer
// text is cut after 63 units, and a character of two units that the cut would halve goes.
TEST(AboutBoxTexts, FillTheirBuffersToTheLastCharacterAndLongerOnesAreCut)
{
    const LoadedFilter filter(TestModule("LongTexts.8bf"));
    StepThread step([&] { RunAboutStep(filter.Entry()); });
    const Dialog box = step.WaitForDialog();
    const std::wstring product = WideFromUtf8(kLongProductName);
    // The product name is exactly 63 units, so it fills the buffer to its last character without
    // being cut.
    ASSERT_EQ(product.size(), 63u);
    EXPECT_EQ(box.Text(kAboutProductId), product);
    EXPECT_EQ(box.Text(kAboutVersionId), WideFromUtf8(kLongVersionText).substr(0, 63));
    // The notice keeps only 62 units: units 62 and 63 form a single character of two units, and a
    // cut after 63 would halve it, so that character is dropped whole.
    EXPECT_EQ(box.Text(kAboutNoticeId), WideFromUtf8(kLongLegalNotice).substr(0, 62));
    box.PressKey(VK_ESCAPE);
    step.Join();
}

} // namespace
} // namespace dialogs
