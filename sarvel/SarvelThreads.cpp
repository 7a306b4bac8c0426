#include "SarvelThreads.h"

#include <atomic>
#include <exception>

#include <boost/chrono/duration.hpp>
#include <boost/thread/barrier.hpp>
#include <boost/thread/thread.hpp>

#include "DistanceTransform.h"

namespace {

// Between two looks at progress and cancellation the calling thread waits this long.
constexpr int kWaitSliceMs = 100;

// One pass on the calling thread: progress and cancellation after each band.
class CallerBands : public BandListener {
public:
    CallerBands(PassHost& host, int32_t height) : host_(host), height_(height) {}
    bool BandFinished(int32_t rowsDone) override
    {
        host_.RowsPainted(rowsDone - reportedRows_);
        reportedRows_ = rowsDone;
        host_.Progress(rowsDone, height_);
        return !host_.IsAbortRequested();
    }
    bool IsStopRequested() override { return host_.IsAbortRequested(); }

private:
    PassHost& host_;
    int32_t height_;
    int32_t reportedRows_ = 0;
};

// What the workers of one run share; owned by the calling thread, which outlives them.
struct SharedRun {
    const SpreadJob& job;
    PassHost& host;
    DistanceField field;
    boost::barrier columnsMeasured; // every worker waits here once
    std::atomic<int32_t> rowsDone{0};
    std::atomic<bool> hasFailed{false};
};

bool IsInterrupted() { return boost::this_thread::interruption_requested(); }

// A worker's band listener: adds its rows to the shared count and stops after the band in
// which an interruption was requested.
class WorkerBands : public BandListener {
public:
    explicit WorkerBands(SharedRun& run) : run_(run) {}
    bool BandFinished(int32_t rowsDone) override
    {
        run_.host.RowsPainted(rowsDone - reportedRows_);
        run_.rowsDone += rowsDone - reportedRows_;
        reportedRows_ = rowsDone;
        return !IsInterrupted();
    }
    bool IsStopRequested() override { return IsInterrupted(); }

private:
    SharedRun& run_;
    int32_t reportedRows_ = 0;
};

class WorkerStop : public StopCheck {
public:
    bool IsStopRequested() override { return IsInterrupted(); }
};

// The body of worker `index` of `workers`. Nothing escapes it: a failure is left with the
// run.
void RunWorker(SharedRun& run, int32_t index, int32_t workers)
{
    try {
        int32_t startColumn = 0, endColumn = 0, startRow = 0, endRow = 0;
        StripeRows(run.job.in.width, workers, index, startColumn, endColumn);
        StripeRows(run.job.in.height, workers, index, startRow, endRow);
        // A worker stopped here leaves the others at the wait, where the same interruption
        // ends them; nothing has been painted yet.
        WorkerStop stop;
        if (!run.field.MeasureColumns(run.job.in, run.job.settings.isCmyk, startColumn,
                                      endColumn, &stop))
            return;
        run.columnsMeasured.wait();
        WorkerBands bands(run);
        SpreadRows(run.job, run.field, startRow, endRow, &bands);
    } catch (const boost::thread_interrupted&) {
        // An interruption ends the worker; the calling thread asked for it.
    } catch (...) {
        run.hasFailed = true;
    }
}

PassEnd RunOnWorkers(const SpreadJob& job, int32_t workerCount, PassHost& host)
{
    const int32_t height = job.in.height;
    // The distance field lives for this pass only; its reach is that of every worker's
    // fresh search.
    SharedRun run{job, host, DistanceField(job.in.width, height, SearchReach(job.settings)),
                  boost::barrier{unsigned(workerCount)}};

    boost::thread_group group;
    // Whatever happens on this thread, no worker may outlive the pass: they use the
    // host's buffers.
    struct JoinOnExit {
        boost::thread_group& group;
        ~JoinOnExit()
        {
            group.interrupt_all();
            group.join_all();
        }
    } joinOnExit{group};

    boost::thread* last = nullptr;
    bool isStarted = true;
    bool isCancelled = false;
    try {
        for (int32_t i = 0; i < workerCount; ++i)
            last = group.create_thread([&run, i, workerCount] { RunWorker(run, i, workerCount); });
    } catch (...) {
        // The workers already running are stopped and joined below.
        isStarted = false;
    }

    if (!isStarted || last == nullptr) {
        group.interrupt_all();
    } else {
        while (!last->try_join_for(boost::chrono::milliseconds(kWaitSliceMs))) {
            host.Progress(run.rowsDone, height);
            if (!isCancelled && host.IsAbortRequested())
                isCancelled = true;
            if (run.hasFailed || isCancelled)
                group.interrupt_all();
        }
        // A failure in an earlier stripe must not wait for the others' full stripes.
        if (run.hasFailed)
            group.interrupt_all();
    }
    group.join_all();
    const int32_t rowsDone = run.rowsDone;
    host.Progress(rowsDone, height);
    if (!isStarted || run.hasFailed)
        return PassEnd::failed;
    // Workers that had finished their stripes before the cancel reached them leave a
    // whole image.
    return isCancelled && rowsDone < height ? PassEnd::cancelled : PassEnd::complete;
}

} // namespace

PassEnd RunSpreadJob(const SpreadJob& job, int32_t workerCount, PassHost& host)
{
    if (!IsValidJob(job) || workerCount < 1)
        return PassEnd::failed;
    if (job.in.width == 0 || job.in.height == 0)
        return PassEnd::complete;
    if (workerCount > 1)
        return RunOnWorkers(job, workerCount, host);
    CallerBands bands(host, job.in.height);
    return SpreadRows(job, 0, job.in.height, &bands) ? PassEnd::complete : PassEnd::cancelled;
}

void StripeRows(int32_t height, int32_t workers, int32_t index, int32_t& startRow,
                int32_t& endRow)
{
    const int32_t rowsEach = height / workers;
    startRow = index * rowsEach;
    endRow = index == workers - 1 ? height : (index + 1) * rowsEach;
}

int32_t WorkerCountFor(int32_t reportedProcessors)
{
    if (reportedProcessors <= 0)
        return 8;
    return reportedProcessors < kMaxWorkers ? reportedProcessors : kMaxWorkers;
}
