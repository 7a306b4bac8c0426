// CSarvelFilter: the colour spreading filter. Its start step spreads the colours of the
// areas into the black line pixels, on the host's thread or on one worker per processor.
#pragma once

#include <cstdint>

#include "SarvelParams.h"
#include "SpreadEngine.h"
#include "framework/PSFilter.h"

class CSarvelFilter : public CPSFilter {
public:
    CSarvelFilter();
    ~CSarvelFilter() override;

    OSErr DoParameters() override;
    OSErr DoPrepare() override;
    OSErr DoStart() override;

    // Parameter block and scripting descriptor.
    void StoreParamsToHandle();
    bool LoadParamsFromHandle();
    bool ReadScriptingParams();  // true: the dialog is wanted (or no descriptor to read)
    void WriteScriptingParams();

    // Workers this run uses: the processor count, unless set (tests).
    int32_t WorkerCount() const;
    int32_t forcedWorkerCount = 0;

    CSarvelParams params;

    // Told of rows just painted, on the thread that painted them (on every worker at
    // once with several); an exception fails the run. Nothing to do here: a test filter
    // makes a worker fail through it.
    virtual void RowsPainted(int32_t rows);

private:
    OSErr EndRun(OSErr result);
};

// The engine job of a run: the host's buffers and the settings the engine reads.
SpreadJob SpreadJobOf(const CSarvelParams& params, const PixelView& input,
                      const PixelView& output, bool isCmyk);
