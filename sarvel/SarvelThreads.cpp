#include "SarvelThreads.h"

#include <exception>

#include <boost/bind/bind.hpp>
#include <boost/chrono/duration.hpp>
#include <boost/thread/thread.hpp>

#include "DistanceTransform.h"
#include "SarvelFilter.h"
#include "SpreadEngine.h"

namespace {

// Between two looks at progress and cancellation the host's thread waits this long.
constexpr int kWaitSliceMs = 100;

class WorkerBands : public BandListener {
public:
    explicit WorkerBands(SarvelThread& job) : job_(job) {}
    bool BandFinished(int32_t rowsDone) override
    {
        job_.ReportRows(rowsDone);
        return !boost::this_thread::interruption_requested();
    }
    bool IsStopRequested() override { return boost::this_thread::interruption_requested(); }

private:
    SarvelThread& job_;
};

class WorkerStop : public StopCheck {
public:
    bool IsStopRequested() override { return boost::this_thread::interruption_requested(); }
};

} // namespace

void SarvelThread::Run()
{
    CPixelDistance search;
    search.maxRings = uint16_t(paramsRef.maxDepth);

    PixelView input;
    input.base = inBase;
    input.rowBytes = inRowStep;
    input.columnStep = inColumnStep;
    input.planeStep = inPlaneStep;
    input.width = imageWidth;
    input.height = imageHeight;
    input.planes = planeCount;
    PixelView output = input;
    output.base = outBase;
    output.rowBytes = outRowStep;
    output.columnStep = outColumnStep;
    output.planeStep = outPlaneStep;

    SpreadSettings settings;
    settings.isCmyk = isCmyk;
    settings.paintsRemainderWhite = paramsRef.PaintsRemainderWhite();

    // A worker stopped here leaves the others at the wait, where the same interruption
    // ends them; nothing has been painted yet.
    WorkerStop stop;
    if (!field->MeasureColumns(input, isCmyk, startColumn, endColumn, &stop))
        return;
    columnsMeasured->wait();

    WorkerBands bands(*this);
    SpreadRows(input, output, settings, search, *field, startRow, endRow, &bands);
}

void SarvelThread::ReportRows(int32_t rowsDone)
{
    filter.AddProgress(rowsDone - reportedRows);
    reportedRows = rowsDone;
}

void ThreadProc(SarvelThread job)
{
    try {
        job.Run();
    } catch (const boost::thread_interrupted&) {
        // An interruption ends the worker; the host's thread asked for it.
    } catch (...) {
        job.filter.workerFailed = true;
    }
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

CSarvelFilter::PassEnd CSarvelFilter::RunThreadedPass(const SarvelThread& prototype,
                                                      int32_t workerCount, PassHost& host)
{
    const int32_t height = prototype.imageHeight;
    {
        boost::lock_guard<boost::mutex> lock(progressLock);
        progressRows = 0;
    }
    workerFailed = false;

    // The distance field lives for this pass only; its reach is that of every worker's
    // fresh search.
    const uint16_t maxRings = uint16_t(prototype.paramsRef.maxDepth);
    DistanceField field(prototype.imageWidth, height,
                        SearchReach(CPixelDistance::kBuiltRings, maxRings));
    boost::barrier columnsMeasured{unsigned(workerCount)};

    boost::thread_group group;
    // Whatever happens on this thread, no worker may outlive the step: they use the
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
        for (int32_t i = 0; i < workerCount; ++i) {
            SarvelThread job(prototype);
            int32_t startRow = 0, endRow = 0;
            StripeRows(height, workerCount, i, startRow, endRow);
            job.startRow = uint16_t(startRow);
            job.endRow = uint16_t(endRow);
            int32_t startColumn = 0, endColumn = 0;
            StripeRows(prototype.imageWidth, workerCount, i, startColumn, endColumn);
            job.startColumn = uint16_t(startColumn);
            job.endColumn = uint16_t(endColumn);
            job.field = &field;
            job.columnsMeasured = &columnsMeasured;
            job.reportedRows = 0;
            last = group.create_thread(boost::bind(&ThreadProc, job));
        }
    } catch (...) {
        // The workers already running are stopped and joined below.
        isStarted = false;
    }

    if (!isStarted || last == nullptr) {
        group.interrupt_all();
    } else {
        while (!last->try_join_for(boost::chrono::milliseconds(kWaitSliceMs))) {
            host.Progress(ProgressRows(), height);
            if (!isCancelled && host.IsAbortRequested())
                isCancelled = true;
            if (workerFailed || isCancelled)
                group.interrupt_all();
        }
        // A failure in an earlier stripe must not wait for the others' full stripes.
        if (workerFailed)
            group.interrupt_all();
    }
    group.join_all();
    const int32_t rowsDone = ProgressRows();
    host.Progress(rowsDone, height);
    if (!isStarted || workerFailed)
        return PassEnd::failed;
    // Workers that had finished their stripes before the cancel reached them leave a
    // whole image.
    return isCancelled && rowsDone < height ? PassEnd::cancelled : PassEnd::complete;
}
