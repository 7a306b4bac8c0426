// CSarvelFilter: the colour spreading filter. Its start step spreads the colours of the
// areas into the black line pixels, on the host's thread or on one worker per processor.
#pragma once

#include <cstdint>

#include "SarvelSettings.h"
#include "SpreadEngine.h"
#include "framework/SettingsFilter.h"

class CSarvelFilter : public CSettingsFilter<SarvelSettings> {
public:
    CSarvelFilter();
    ~CSarvelFilter() override;

    OSErr DoStart() override;

    // Workers this run uses: the processor count, unless set (tests).
    int32_t WorkerCount() const;
    int32_t forcedWorkerCount = 0;

    // Told of rows just painted, on the thread that painted them (on every worker at
    // once with several); an exception fails the run. Nothing to do here: a test filter
    // makes a worker fail through it.
    virtual void RowsPainted(int32_t rows);

protected:
    bool EditSettings(SarvelSettings& edited) override;

private:
    OSErr EndRun(OSErr result);
};

// The engine job of a run: the host's buffers and the settings the engine reads.
SpreadJob SpreadJobOf(const SarvelSettings& params, const PixelView& input,
                      const PixelView& output, bool isCmyk);
