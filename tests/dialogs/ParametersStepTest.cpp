// The parameters step as a user starts it from the host's menu, with the settings confirmed:
// the host gets the settings block, and the preferences file in the user's roaming folder
// keeps them for the next time (Torvin's beside the folder, under a name that continues it).
#include <gtest/gtest.h>

#include <string>

#include "DialogTest.h"
#include "HostSteps.h"
#include "StepThread.h"

namespace dialogs {
namespace {

struct Filter {
    const char* file;
    std::wstring (*prefsPath)();
    size_t blockBytes;
    const char* prefsStart; // the signature as a number, then the version
};

const Filter kFilters[] = {
    {"Torvin.8bf", TorvinPrefsPath, 300, "1416779374 3 "},
    {"Sarvel.8bf", SarvelPrefsPath, 12, "1400002156 1 "},
};

class ParametersStep : public ::testing::TestWithParam<Filter> {
protected:
    void SetUp() override { RemovePreferences(); }
    void TearDown() override { RemovePreferences(); }
};

// Confirms the step's dialog with OK; a step that confirms without showing one just returns.
void Confirm(StepThread& step)
{
    WaitUntil([&] { return step.HasReturned() || !ThreadDialogs(step.ThreadId()).empty(); },
              "the step's dialog or its return");
    if (!step.HasReturned())
        step.WaitForDialog().Click(IDOK);
    step.Join();
}

TEST_P(ParametersStep, ConfirmedSettingsGoToTheHostAndToThePreferencesFile)
{
    const LoadedFilter filter(DistModule(GetParam().file));
    DialogRun run;
    StepThread step([&] { run.Run(filter.Entry()); });
    Confirm(step);
    EXPECT_EQ(run.result.result, 0);
    EXPECT_EQ(run.parameterBlock.size(), GetParam().blockBytes);
    EXPECT_EQ(FileBytes(GetParam().prefsPath()).rfind(GetParam().prefsStart, 0), 0u)
        << "the preferences file holds: " << FileBytes(GetParam().prefsPath());
}

INSTANTIATE_TEST_SUITE_P(Modules, ParametersStep, ::testing::ValuesIn(kFilters),
                         [](const ::testing::TestParamInfo<Filter>& info) {
                             return std::string(info.param.file).substr(0, 6);
                         });

} // namespace
} // namespace dialogs
