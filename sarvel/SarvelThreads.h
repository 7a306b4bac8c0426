// The worker threads of the colour spreading filter: each measures the distance field's
// columns of its share, waits for the others, then runs the spreading pass over one
// stripe of rows with an offset table of its own. Besides the field, which each writes
// only in its own columns before the wait and only reads after it, they share only the
// progress count.
#pragma once

#include <cstdint>

#include <boost/thread/barrier.hpp>

#include "SarvelSettings.h"

class CSarvelFilter;
class DistanceField;

// The job of one worker, copied into its thread.
struct SarvelThread {
    SarvelThread(CSarvelFilter& owner, const SarvelSettings& settings)
        : filter(owner), paramsRef(settings)
    {
    }
    SarvelThread(const SarvelThread&) = default;
    virtual ~SarvelThread() = default;

    // Measures columns [startColumn, endColumn) of the field, waits until every worker has,
    // then spreads colours over rows [startRow, endRow), stopping after the band in which
    // interruption was requested.
    void Run();
    // Passes the rows finished so far in this stripe on to the filter's progress count.
    void ReportRows(int32_t rowsDone);

    bool isCmyk = false;
    uint16_t startRow = 0;
    uint16_t endRow = 0;
    uint16_t imageHeight = 0;
    uint16_t imageWidth = 0;
    uint8_t planeCount = 0;
    uint8_t blackThreshold = 0;
    uint8_t* inBase = nullptr; // shared input, read only
    uint8_t* outBase = nullptr; // shared output; this worker writes only its own rows
    int32_t inPlaneStep = 1;
    int32_t outPlaneStep = 1;
    int32_t inColumnStep = 0;
    int32_t outColumnStep = 0;
    int32_t inRowStep = 0;
    int32_t outRowStep = 0;
    int16_t bandHeight = 42;
    int32_t reportedRows = 0;
    CSarvelFilter& filter;
    const SarvelSettings& paramsRef;
    // Shared by all workers of a run, owned by the host's thread.
    DistanceField* field = nullptr;
    boost::barrier* columnsMeasured = nullptr; // every worker waits here once
    uint16_t startColumn = 0;
    uint16_t endColumn = 0;
};

// The body of each worker thread. Nothing escapes it: a failure is left with the filter.
void ThreadProc(SarvelThread job);

// Rows [startRow, endRow) of worker `index` of `workers`: equal stripes of height / workers
// rows, the last taking the remainder. Columns are shared out the same way.
void StripeRows(int32_t height, int32_t workers, int32_t index, int32_t& startRow,
                int32_t& endRow);
