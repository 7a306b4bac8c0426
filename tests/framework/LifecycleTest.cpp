// The entry point's lifecycle: when the filter object is created, kept and released, and
// what reaches the host's result field.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestFilter.h"
#include "framework/PluginEntry.h"

// The one script that every test file drives its filter with; each test resets it before use.
TestFilterScript gScript;

// The factory the entry point calls for a new filter. createsNull makes creation fail, and nothrow
// new turns an allocation failure into null as well.
CPSFilter* NewFilterObject() { return gScript.createsNull ? nullptr : new (std::nothrow) TestFilter; }

namespace {

std::vector<std::string> gAcquired;
bool gFileListAvailable = false;
PSGetFileListSuite5 gFileListSuite{};
PSGetPathSuite1 gPathSuite{};

// Logs each request as name and version. It hands out the file-list suite only when the test
// allows it and the path suite always; anything else is not found.
SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
{
    gAcquired.push_back(std::string(name) + " v" + std::to_string(version));
    if (std::string(name) == kPSGetFileListSuite && gFileListAvailable) {
        *suite = &gFileListSuite;
        return kSPNoError;
    }
    if (std::string(name) == kPSGetPathSuite) {
        *suite = &gPathSuite;
        return kSPNoError;
    }
    return kSPSuiteNotFoundError;
}

class Lifecycle : public ::testing::Test {
protected:
    // Both records share one basic suite. The 5 × 5 rectangles let a test see that a continue step
    // empties them.
    void SetUp() override
    {
        gScript = TestFilterScript{};
        gAcquired.clear();
        gFileListAvailable = false;
        basic.AcquireSuite = AcquireSuite;
        record.sSPBasic = &basic;
        about.sSPBasic = &basic;
        record.outRect = Rect{0, 0, 5, 5};
        record.inRect = Rect{0, 0, 5, 5};
    }

    // The about selector gets the about record and every other selector the filter record; `slot`
    // is where the entry point keeps its object between calls.
    int16_t Call(int16_t selector)
    {
        int16_t result = 0;
        PluginMain(selector, selector == filterSelectorAbout ? static_cast<void*>(&about) : &record,
                   &slot, &result);
        return result;
    }

    CPSFilter* Object() const { return reinterpret_cast<CPSFilter*>(slot); }

    SPBasicSuite basic{};
    FilterRecord record{};
    AboutRecord about{};
    intptr_t slot = 0;
};

// About builds and releases its own object inside the one call, so the slot stays 0 and no current
// filter is left behind.
TEST_F(Lifecycle, AboutWorksOnAnObjectOfItsOwn)
{
    CPSFilter* seen = nullptr;
    gScript.onStep = [&](CPSFilter& f, int16_t) {
        seen = &f;
        EXPECT_EQ(f.aboutRecord, &about);
        EXPECT_EQ(f.filterRecord, nullptr);
        EXPECT_EQ(CurrentFilter(), &f);
        return noErr;
    };
    EXPECT_EQ(Call(filterSelectorAbout), noErr);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(gScript.destroyed, 1);
    EXPECT_EQ(CurrentFilter(), nullptr);
}

TEST_F(Lifecycle, ObjectLivesFromFirstStepToFinish)
{
    std::vector<CPSFilter*> seen;
    gScript.onStep = [&](CPSFilter& f, int16_t) {
        seen.push_back(&f);
        EXPECT_EQ(f.filterRecord, &record);
        EXPECT_EQ(f.aboutRecord, nullptr);
        return noErr;
    };
    EXPECT_EQ(Call(filterSelectorParameters), noErr);
    EXPECT_EQ(Call(filterSelectorPrepare), noErr);
    EXPECT_EQ(Call(filterSelectorStart), noErr);
    ASSERT_EQ(seen.size(), 3u);
    // Parameters and start ran on the same object, the one the slot holds.
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(Object(), seen[0]);

    // The base continue asks for no more data and keeps the object.
    EXPECT_EQ(Call(filterSelectorContinue), noErr);
    // A zero bottom and right mean the continue step requested no more input or output.
    EXPECT_EQ(record.inRect.bottom, 0);
    EXPECT_EQ(record.outRect.right, 0);
    EXPECT_EQ(Object(), seen[0]);

    EXPECT_EQ(Call(filterSelectorFinish), noErr);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(gScript.created, 1);
    EXPECT_EQ(gScript.destroyed, 1);
}

TEST_F(Lifecycle, FailingStepsReleaseTheObject)
{
    struct Case {
        const char* name;
        int16_t selector;
        OSErr stepResult;
        int16_t expected;
    };
    const Case cases[] = {
        {"selector 6", 6, noErr, filterBadParameters},
        {"selector -1", -1, noErr, filterBadParameters},
        {"cancelled start", filterSelectorStart, userCanceledErr, userCanceledErr},
        {"host error passed on", filterSelectorPrepare, memFullErr, memFullErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TEST_F runs SetUp only once per test, so each case calls it again to clear the records
        // and the script.
        SetUp();
        // Only the chosen selector fails; the prepare step before it succeeds unless it is the
        // chosen one.
        gScript.onStep = [&](CPSFilter&, int16_t selector) {
            return selector == c.selector ? c.stepResult : noErr;
        };
        EXPECT_EQ(Call(filterSelectorPrepare), c.selector == filterSelectorPrepare ? c.expected : noErr);
        if (c.selector != filterSelectorPrepare) {
            EXPECT_EQ(Call(c.selector), c.expected);
        }
        // Whatever failed, the object is gone and every creation was matched by a destruction.
        EXPECT_EQ(slot, 0);
        EXPECT_EQ(gScript.created, gScript.destroyed);
        EXPECT_EQ(CurrentFilter(), nullptr);
    }
}

// Many hosts pass no basic suite. The steps run without it, and the suites of an earlier
// call are never used in its place.
TEST_F(Lifecycle, NoBasicSuiteRunsWithoutTheHostsSuites)
{
    gFileListAvailable = true;
    ASSERT_EQ(Call(filterSelectorPrepare), noErr);
    ASSERT_EQ(FileListSuite(), &gFileListSuite);
    gAcquired.clear();
    record.sSPBasic = nullptr;
    // Start runs with no basic suite: the suites fetched during prepare are dropped and nothing
    // new is asked for.
    EXPECT_EQ(Call(filterSelectorStart), noErr);
    EXPECT_EQ(BasicSuite(), nullptr);
    EXPECT_EQ(FileListSuite(), nullptr);
    EXPECT_EQ(PathSuite(), nullptr);
    EXPECT_TRUE(gAcquired.empty());
    EXPECT_EQ(Call(filterSelectorFinish), noErr);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(gScript.created, 1);
    EXPECT_EQ(gScript.destroyed, 1);
}

TEST_F(Lifecycle, CreationYieldingNullIsRejected)
{
    gScript.createsNull = true;
    // A null object fails the step with filterBadParameters and leaves the slot empty.
    EXPECT_EQ(Call(filterSelectorPrepare), filterBadParameters);
    EXPECT_EQ(slot, 0);
}

TEST_F(Lifecycle, ExceptionBecomesBadParametersAndReleasesTheObject)
{
    gScript.onStep = [](CPSFilter&, int16_t selector) -> OSErr {
        if (selector == filterSelectorStart)
            throw std::runtime_error("boom");
        return noErr;
    };
    EXPECT_EQ(Call(filterSelectorPrepare), noErr);
    // The exception does not escape the entry point; it comes back as filterBadParameters.
    EXPECT_EQ(Call(filterSelectorStart), filterBadParameters);
    // Released: a later call must never run on the record pointers of a failed run.
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(gScript.destroyed, 1);
    EXPECT_EQ(CurrentFilter(), nullptr);
}

TEST_F(Lifecycle, PathSuiteIsAskedForOnlyAfterTheFileListSuite)
{
    // With no file-list suite, the path suite is never asked for, though it is available.
    Call(filterSelectorPrepare);
    EXPECT_EQ(gAcquired, std::vector<std::string>{"Photoshop GetFileList Suite for Plug-ins v5"});
    EXPECT_EQ(FileListSuite(), nullptr);

    gAcquired.clear();
    gFileListAvailable = true;
    // Each step asks for its suites again, so start now gets both, file list first.
    Call(filterSelectorStart);
    EXPECT_EQ(gAcquired, (std::vector<std::string>{"Photoshop GetFileList Suite for Plug-ins v5",
                                                   "Photoshop GetPath Suite for Plug-ins v1"}));
    EXPECT_EQ(FileListSuite(), &gFileListSuite);
    EXPECT_EQ(PathSuite(), &gPathSuite);
}

} // namespace
