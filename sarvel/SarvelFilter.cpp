#include "SarvelFilter.h"

#include "SarvelDialog.h"
#include "SarvelTerminology.h"
#include "SarvelThreads.h"
#include "framework/AboutBox.h"
#include "framework/AboutBoxResources.h"
#include "framework/HandleServices.h"
#include "framework/ProcessorCount.h"

namespace {
constexpr const char* kProductName = "Sarvel";
constexpr const char* kVersionText = "v2.1 August 2019";

// The prepare step reads the preferences file again and the run starts from it; a cancelled
// dialog still stores the settings it opened on; a run hands its settings back in a
// descriptor only.
constexpr LifeCycle kLifeCycle = {true, true, false};

// The planes a run works on: a layer's planes from filter case 3 on, else the image's.
int32_t PlaneCount(const FilterRecord& record)
{
    const int32_t planes = record.filterCase <= 2 ? record.planes : record.outLayerPlanes;
    return planes != 0 ? planes : record.planes;
}

// The host's progress and abort callbacks, for the passes.
class HostCallbacks : public PassHost {
public:
    explicit HostCallbacks(const CPSFilter& filter) : filter_(filter) {}
    void Progress(int32_t done, int32_t total) override { filter_.ReportProgress(done, total); }
    bool IsAbortRequested() override { return filter_.IsAbortRequested(); }

private:
    const CPSFilter& filter_;
};

class SingleThreadBands : public BandListener {
public:
    SingleThreadBands(PassHost& host, int32_t height) : host_(host), height_(height) {}
    bool BandFinished(int32_t rowsDone) override
    {
        host_.Progress(rowsDone, height_);
        return !host_.IsAbortRequested();
    }
    bool IsStopRequested() override { return host_.IsAbortRequested(); }

private:
    PassHost& host_;
    int32_t height_;
};

} // namespace

CSarvelFilter::CSarvelFilter() : CSettingsFilter(kLifeCycle)
{
    productName = kProductName;
    versionText = kVersionText;
    legalNotice = kMakerLegalNotice;
    storeAddress = kMakerStoreAddress;
    homeAddress = kMakerHomeAddress;
}

CSarvelFilter::~CSarvelFilter() = default;

OSErr CSarvelFilter::DoAbout()
{
    // A box that cannot be shown is not the host's concern: the step still succeeds.
    ShowAboutBox();
    return noErr;
}

bool CSarvelFilter::EditSettings(SarvelSettings& edited) { return ShowSarvelDialog(*this, edited); }

OSErr CSarvelFilter::DoStart()
{
    FilterRecord* record = filterRecord;
    if (!IsRecordInRange(PlaneCount(*record), sarvel::kPluginDescription.filterCases))
        return filterBadParameters;
    // Scripted keys stand on top of the loaded settings; a host that wants the dialog (or
    // plays nothing back) supplies them in the parameter block instead.
    if (TakeRunParams(params) != noErr)
        return filterBadParameters;
    if (record->advanceState == nullptr)
        return filterBadParameters;

    // Without a plane count every pixel would sit at the same byte, and a CMYK black test
    // needs plane 3: refuse before the host delivers anything.
    const int32_t planes = PlaneCount(*record);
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

    const PixelView input = InputView(int16_t(planes));
    const PixelView output = OutputView(int16_t(planes));
    HostCallbacks host(*this);
    const int32_t workers = WorkerCount();
    PassEnd end = PassEnd::complete;
    if (workers == 1) {
        SpreadSettings settings;
        settings.isCmyk = isCmyk;
        settings.paintsRemainderWhite = params.PaintsRemainderWhite();
        end = RunSingleThreadPass(input, output, settings, host);
    } else {
        SarvelThread prototype(*this, params);
        prototype.isCmyk = isCmyk;
        prototype.imageHeight = uint16_t(height);
        prototype.imageWidth = uint16_t(width);
        prototype.planeCount = uint8_t(planes);
        prototype.blackThreshold = isCmyk ? kCmykBlackBelow : kRgbBlackAtMost;
        prototype.inBase = input.base;
        prototype.outBase = output.base;
        prototype.inPlaneStep = input.planeStep;
        prototype.outPlaneStep = output.planeStep;
        prototype.inColumnStep = input.columnStep;
        prototype.outColumnStep = output.columnStep;
        prototype.inRowStep = record->inRowBytes;
        prototype.outRowStep = record->outRowBytes;
        prototype.bandHeight = int16_t(kBandRows);
        end = RunThreadedPass(prototype, workers, host);
    }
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

CSarvelFilter::PassEnd CSarvelFilter::RunSingleThreadPass(const PixelView& input,
                                                          const PixelView& output,
                                                          const SpreadSettings& settings,
                                                          PassHost& host)
{
    distance.maxRings = uint16_t(params.maxDepth);
    SingleThreadBands bands(host, input.height);
    return SpreadRows(input, output, settings, distance, 0, input.height, &bands)
               ? PassEnd::complete
               : PassEnd::cancelled;
}

void CSarvelFilter::AddProgress(int32_t rows)
{
    boost::lock_guard<boost::mutex> lock(progressLock);
    progressRows += rows;
}

int32_t CSarvelFilter::ProgressRows()
{
    boost::lock_guard<boost::mutex> lock(progressLock);
    return progressRows;
}

int32_t CSarvelFilter::WorkerCount() const
{
    return forcedWorkerCount > 0 ? WorkerCountFor(forcedWorkerCount)
                                 : WorkerCountFor(LogicalProcessorCount());
}
