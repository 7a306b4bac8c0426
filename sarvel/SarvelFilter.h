// CSarvelFilter: the colour spreading filter. Its start step spreads the colours of the
// areas into the black line pixels, on the host's thread or on one worker per processor.
#pragma once

#include <atomic>
#include <cstdint>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include "SarvelSettings.h"
#include "SpreadEngine.h"
#include "colour/PixelDistance.h"
#include "framework/SettingsFilter.h"

struct SarvelThread;

// Where a pass reports progress and learns of cancellation. Called on the host's thread
// only; the filter hands the host's callbacks through it.
class PassHost {
public:
    virtual void Progress(int32_t done, int32_t total) = 0;
    virtual bool IsAbortRequested() = 0;

protected:
    ~PassHost() = default;
};

class CSarvelFilter : public CSettingsFilter<SarvelSettings> {
public:
    CSarvelFilter();
    ~CSarvelFilter() override;

    OSErr DoAbout() override;
    OSErr DoStart() override;

    // Adds rows finished by a worker to progressRows. Called on worker threads.
    virtual void AddProgress(int32_t rows);
    int32_t ProgressRows();

    // How a pass ended: every row painted, stopped on the host's cancel, or failed.
    enum class PassEnd { complete, cancelled, failed };

    // The passes, on views of the whole image.
    PassEnd RunSingleThreadPass(const PixelView& input, const PixelView& output,
                                const SpreadSettings& settings, PassHost& host);
    PassEnd RunThreadedPass(const SarvelThread& prototype, int32_t workerCount, PassHost& host);

    // Workers this run uses: the processor count, unless set (tests).
    int32_t WorkerCount() const;
    int32_t forcedWorkerCount = 0;

    // Members, in this order.
    CPixelDistance distance;   // search of the single-thread pass
    int32_t progressRows = 0;  // rows finished by the workers of this run
    boost::mutex progressLock; // guards progressRows

    // Set by a worker that failed; the host's thread then stops the others.
    std::atomic<bool> workerFailed{false};

protected:
    bool EditSettings(SarvelSettings& edited) override;

private:
    OSErr EndRun(OSErr result);
};

// Worker count for a reported processor count: 8 when the system reports none, and at
// most kMaxWorkers, since each worker holds its own offset table.
constexpr int32_t kMaxWorkers = 64;
int32_t WorkerCountFor(int32_t reportedProcessors);
