// The worker threads: stripes, worker counts, progress, abort and failing workers. The
// worker count is set per test, never taken from the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "SarvelHostRun.h"
#include "framework/PluginEntry.h"
#include "sarvel/SarvelThreads.h"

using namespace sarveltest;

namespace {

TEST(SarvelStripes, EqualStripesWithTheRemainderLast)
{
    struct Case {
        int32_t height, workers;
        std::vector<std::pair<int32_t, int32_t>> stripes;
    };
    // Each stripe has height / workers rows and the last takes the remainder: 7 rows over 3
    // workers gives 2, 2 and 3. With 5 rows over 8 workers the share is 0, so seven stripes are
    // empty and the last holds all 5 rows.
    const Case cases[] = {
        {100, 8, {{0, 12}, {12, 24}, {24, 36}, {36, 48}, {48, 60}, {60, 72}, {72, 84}, {84, 100}}},
        {5, 8, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 5}}},
        {7, 3, {{0, 2}, {2, 4}, {4, 7}}},
        {42, 1, {{0, 42}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " rows, " + std::to_string(c.workers) + " workers");
        std::vector<std::pair<int32_t, int32_t>> stripes;
        for (int32_t i = 0; i < c.workers; ++i) {
            int32_t start = 0, end = 0;
            StripeRows(c.height, c.workers, i, start, end);
            stripes.emplace_back(start, end);
        }
        EXPECT_EQ(stripes, c.stripes);
    }
}

TEST(SarvelStripes, WorkerCountFromTheProcessorCount)
{
    // Zero or a negative count falls back to 8 workers; larger counts are capped at 64.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 8}, {1, 1}, {2, 2}, {64, 64}, {127, 64}, {128, 64}, {256, 64}, {-3, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(WorkerCountFor(c.first), c.second) << c.first << " processors";
}

// A host that never aborts and only counts progress reports.
class NoHost : public PassHost {
public:
    void Progress(int32_t, int32_t) override { ++reports; }
    bool IsAbortRequested() override { return false; }
    int reports = 0;
};

// A job the engine cannot address fails before any worker starts or any pixel changes,
// with one worker or several; empty images and unused zero steps are fine.
TEST(SarvelJobs, JobsTheEngineCannotAddressAreRefused)
{
    // Four planes, so the CMYK case can pass on the same page.
    const Image page = RandomPage(6, 5, 4, 1, 3);
    struct Case {
        const char* name;
        std::function<void(SpreadJob&)> change;
        PassEnd end;
    };
    const Case cases[] = {
        {"a sound job", [](SpreadJob&) {}, PassEnd::complete},
        {"CMYK on four planes", [](SpreadJob& j) { j.settings.isCmyk = true; }, PassEnd::complete},
        {"an empty image", [](SpreadJob& j) { j.in.height = j.out.height = 0; }, PassEnd::complete},
        {"one column with no column steps",
         [](SpreadJob& j) { j.in.width = j.out.width = 1, j.in.columnStep = j.out.columnStep = 0; },
         PassEnd::complete},
        {"no input buffer", [](SpreadJob& j) { j.in.base = nullptr; }, PassEnd::failed},
        {"no output buffer", [](SpreadJob& j) { j.out.base = nullptr; }, PassEnd::failed},
        {"no planes", [](SpreadJob& j) { j.in.planes = j.out.planes = 0; }, PassEnd::failed},
        {"256 planes", [](SpreadJob& j) { j.in.planes = j.out.planes = 256; }, PassEnd::failed},
        {"CMYK on three planes",
         [](SpreadJob& j) { j.settings.isCmyk = true, j.in.planes = j.out.planes = 3; },
         PassEnd::failed},
        {"views of different widths", [](SpreadJob& j) { j.out.width = 5; }, PassEnd::failed},
        {"views of different heights", [](SpreadJob& j) { j.in.height = 4; }, PassEnd::failed},
        {"views of different plane counts", [](SpreadJob& j) { j.out.planes = 3; }, PassEnd::failed},
        {"a negative width", [](SpreadJob& j) { j.in.width = j.out.width = -6; }, PassEnd::failed},
        {"columns on one byte", [](SpreadJob& j) { j.in.columnStep = 0; }, PassEnd::failed},
        {"rows on one byte", [](SpreadJob& j) { j.out.rowBytes = 0; }, PassEnd::failed},
        {"planes on one byte", [](SpreadJob& j) { j.in.planeStep = 0; }, PassEnd::failed},
    };
    for (const Case& c : cases) {
        // Each case runs with one worker and with three.
        for (const int32_t workers : {1, 3}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(workers) + " workers");
            Image in = page, out = page;
            SpreadJob job{ViewOf(in), ViewOf(out), SpreadSettings{}};
            c.change(job);
            NoHost host;
            EXPECT_EQ(RunSpreadJob(job, workers, host), c.end);
            if (c.end == PassEnd::failed) {
                // A refused job leaves the output exactly as given and reports no progress.
                EXPECT_TRUE(out == page && host.reports == 0);
            }
        }
    }
    Image in = page, out = page;
    NoHost host;
    // A job that is otherwise sound fails when no workers are asked for.
    EXPECT_EQ(RunSpreadJob(SpreadJob{ViewOf(in), ViewOf(out), SpreadSettings{}}, 0, host),
              PassEnd::failed)
        << "no workers";
}

class SarvelWorkers : public ::testing::Test {
protected:
    void SetUp() override { gSetup = FilterSetup{}; }

    struct Outcome {
        int16_t result = 0;
        Image image;
        std::vector<int32_t> progress;
    };

    Outcome RunWith(int32_t workers, const Image& page, std::vector<char> block,
                    std::function<bool()> abort = nullptr)
    {
        // The worker count comes from the test setup, not the machine.
        gSetup.workers = workers;
        pihost::Document document = DocumentOf(page);
        pihost::RunOptions options;
        // Descriptors are not offered, so the settings come from the parameter block, passed by
        // value so each run has its own copy.
        options.parameterBlock = &block;
        options.offersDescriptors = false;
        options.abort = std::move(abort);
        Outcome outcome;
        // Records each done count and checks that every report's total is the page height.
        options.progress = [&](int32_t done, int32_t total) {
            outcome.progress.push_back(done);
            EXPECT_EQ(total, page.height);
        };
        outcome.result = pihost::RunFilter(PluginMain, document, options).result;
        outcome.image = ImageOf(document);
        return outcome;
    }
};

// On a page where every search finds its source (or the depth limit) long before eight
// offsets in a row fall outside, any split gives the single-thread image byte for byte.
TEST_F(SarvelWorkers, AnyWorkerCountPaintsTheSameImage)
{
    struct Case {
        int32_t width, height;
        int16_t maxDepth;
        char remainder;
    };
    // The 5-row case with 64 workers leaves most stripes empty.
    const Case cases[] = {{150, 301, 256, 'B'}, {97, 211, 6, 'W'}, {60, 5, 256, 'W'}};
    for (const Case& c : cases) {
        const Image page = RandomPage(c.width, c.height, 3, uint32_t(c.height), 9);
        const std::vector<char> block = BlockOf(c.maxDepth, c.remainder);
        const Outcome single = RunWith(1, page, block);
        ASSERT_EQ(single.result, noErr);
        // The single-thread run must change the page, so the comparisons below are not between
        // untouched copies.
        ASSERT_FALSE(single.image == page);
        for (const int32_t workers : {2, 3, 8, 64}) {
            SCOPED_TRACE(std::to_string(c.height) + " rows, " + std::to_string(workers) +
                         " workers");
            const Outcome threaded = RunWith(workers, page, block);
            EXPECT_EQ(threaded.result, noErr);
            EXPECT_TRUE(threaded.image == single.image);
            ASSERT_FALSE(threaded.progress.empty());
            // Progress ends at the full height and never goes past it.
            EXPECT_EQ(threaded.progress.back(), c.height);
            for (const int32_t done : threaded.progress)
                EXPECT_LE(done, c.height);
        }
    }
}

// An abort stops each worker at a band boundary: every row is either fully painted or
// as the host delivered it. A pass the abort stopped answers that it was cancelled; one
// whose workers had all finished first is whole and succeeds.
TEST_F(SarvelWorkers, AbortStopsAtBandBoundaries)
{
    // A tall page with large blobs, so each stripe spans many bands. The abort callback answers
    // true on every poll.
    const Image page = RandomPage(400, 900, 3, 3, 30);
    const std::vector<char> block = BlockOf(256, 'W');
    const Image painted = RunWith(1, page, block).image;
    const Outcome aborted = RunWith(3, page, block, [] { return true; });
    ASSERT_FALSE(aborted.progress.empty());
    // If progress fell short of the height, the run must report cancellation; otherwise every
    // worker finished and the image must equal the full run.
    if (aborted.progress.back() < page.height)
        EXPECT_EQ(aborted.result, userCanceledErr);
    else
        EXPECT_TRUE(aborted.result == noErr && aborted.image == painted);
    const int32_t rowBytes = page.width * 3;
    for (int32_t y = 0; y < page.height; ++y) {
        // Each row, compared whole, must match either the full run or the input: no row is left
        // half painted.
        const bool isPainted = std::equal(aborted.image.At(0, y), aborted.image.At(0, y) + rowBytes,
                                          painted.At(0, y));
        const bool isUntouched = std::equal(aborted.image.At(0, y),
                                            aborted.image.At(0, y) + rowBytes, page.At(0, y));
        EXPECT_TRUE(isPainted || isUntouched) << "row " << y;
    }
    for (const int32_t done : aborted.progress)
        EXPECT_LE(done, page.height);
}

// A worker that fails (here: its first progress report throws, as when its table cannot
// grow) fails the run; the others are stopped and joined before the step returns.
TEST_F(SarvelWorkers, FailingWorkerFailsTheRun)
{
    const Image page = RandomPage(120, 400, 3, 9, 12);
    for (const int32_t workers : {2, 3, 8}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        // The first progress call throws; resetting it after each run keeps the next case clean,
        // with SetUp also resetting it for later tests.
        gSetup.failingProgressCall = 1;
        const Outcome outcome = RunWith(workers, page, BlockOf(256, 'B'));
        EXPECT_EQ(outcome.result, filterBadParameters);
        gSetup.failingProgressCall = 0;
    }
}

} // namespace
