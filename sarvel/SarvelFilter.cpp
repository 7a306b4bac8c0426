#include "SarvelFilter.h"

#include "SarvelDialog.h"
#include "SarvelTerminology.h"
#include "SarvelThreads.h"
#include "framework/HandleServices.h"
#include "framework/ProcessorCount.h"

namespace {

// The prepare step reads the preferences file again and the run starts from it; a cancelled
// dialog still stores the settings it opened on; a run hands its settings back in a
// descriptor only.
constexpr LifeCycle kLifeCycle = {true, true, false};

// The host's progress and abort callbacks, for the pass.
class HostCallbacks : public PassHost {
public:
    explicit HostCallbacks(CSarvelFilter& filter) : filter_(filter) {}
    void Progress(int32_t done, int32_t total) override { filter_.ReportProgress(done, total); }
    bool IsAbortRequested() override { return filter_.IsAbortRequested(); }
    void RowsPainted(int32_t rows) override { filter_.RowsPainted(rows); }

private:
    CSarvelFilter& filter_;
};

} // namespace

CSarvelFilter::CSarvelFilter() : CSettingsFilter("Sarvel", "v2.1 August 2019", kLifeCycle) {}

CSarvelFilter::~CSarvelFilter() = default;

bool CSarvelFilter::EditSettings(SarvelSettings& edited) { return ShowSarvelDialog(*this, edited); }

OSErr CSarvelFilter::DoStart()
{
    FilterRecord* record = filterRecord;
    if (!IsRecordInRange(ChannelCount(), sarvel::kPluginDescription.filterCases))
        return filterBadParameters;
    // Scripted keys stand on top of the loaded settings; a host that wants the dialog (or
    // plays nothing back) supplies them in the parameter block instead.
    if (TakeRunParams(params) != noErr)
        return filterBadParameters;
    if (record->advanceState == nullptr)
        return filterBadParameters;

    // Without a plane count every pixel would sit at the same byte, and a CMYK black test
    // needs plane 3: refuse before the host delivers anything.
    const int32_t planes = ChannelCount();
    const bool isCmyk = record->imageMode == plugInModeCMYKColor;
    if (planes <= 0 || planes > 255 || (isCmyk && planes < 4))
        return filterBadParameters;

    const int32_t width = record->imageSize.h > 0 ? record->imageSize.h : 0;
    const int32_t height = record->imageSize.v > 0 ? record->imageSize.v : 0;
    const OSErr advanced = RequestWholeImage(true, true, int16_t(planes));
    if (advanced != noErr)
        return EndRun(advanced);
    if (width == 0 || height == 0)
        return EndRun(noErr);
    if (record->inData == nullptr || record->outData == nullptr)
        return EndRun(filterBadParameters);

    const SpreadJob job = SpreadJobOf(params, InputView(int16_t(planes)),
                                      OutputView(int16_t(planes)), isCmyk);
    HostCallbacks host(*this);
    const PassEnd end = RunSpreadJob(job, WorkerCount(), host);
    // A half-painted image is not a result: the host must not keep it as one.
    switch (end) {
    case PassEnd::complete:
        return EndRun(noErr);
    case PassEnd::cancelled:
        return EndRun(userCanceledErr);
    case PassEnd::failed:
        break;
    }
    return EndRun(filterBadParameters);
}

OSErr CSarvelFilter::EndRun(OSErr result)
{
    ReleaseImage();
    WriteBackParams(params);
    return result;
}

SpreadJob SpreadJobOf(const SarvelSettings& params, const PixelView& input,
                      const PixelView& output, bool isCmyk)
{
    SpreadJob job{input, output, SpreadSettings{}};
    job.settings.isCmyk = isCmyk;
    job.settings.paintsRemainderWhite = params.PaintsRemainderWhite();
    job.settings.maxDepth = uint16_t(params.maxDepth);
    return job;
}

void CSarvelFilter::RowsPainted(int32_t rows) { (void)rows; }

int32_t CSarvelFilter::WorkerCount() const
{
    return forcedWorkerCount > 0 ? WorkerCountFor(forcedWorkerCount)
                                 : WorkerCountFor(LogicalProcessorCount());
}
