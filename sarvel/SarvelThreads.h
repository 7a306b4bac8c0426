// Runs a spreading job: on the calling thread with one worker, else on one worker per
// stripe. Each worker measures the distance field's columns of its share, waits for the
// others, then runs the spreading pass over one stripe of rows. Besides the field, which
// each writes only in its own columns before the wait and only reads after it, they share
// only the progress count.
#pragma once

#include <cstdint>

#include "SpreadEngine.h"

// Where a pass reports progress and learns of cancellation.
class PassHost {
public:
    // On the calling thread only.
    virtual void Progress(int32_t done, int32_t total) = 0;
    virtual bool IsAbortRequested() = 0;
    // On the thread that painted them, after each band: with several workers, on all of
    // them at once. An exception fails the pass.
    virtual void RowsPainted(int32_t rows) { (void)rows; }

protected:
    ~PassHost() = default;
};

// How a pass ended: every row painted, stopped on the host's cancel, or failed (a job the
// engine refuses, a worker that could not start or failed).
enum class PassEnd { complete, cancelled, failed };

// Runs the job over the whole image on `workerCount` workers (1: on this thread). The job
// is checked first; a refused one paints nothing.
PassEnd RunSpreadJob(const SpreadJob& job, int32_t workerCount, PassHost& host);

// Rows [startRow, endRow) of worker `index` of `workers`: equal stripes of height / workers
// rows, the last taking the remainder. Columns are shared out the same way.
void StripeRows(int32_t height, int32_t workers, int32_t index, int32_t& startRow,
                int32_t& endRow);

// Worker count for a reported processor count: 8 when the system reports none, and at
// most kMaxWorkers, since each worker holds its own offset table.
constexpr int32_t kMaxWorkers = 64;
int32_t WorkerCountFor(int32_t reportedProcessors);
