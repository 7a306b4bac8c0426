#include "CloseGapsFilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CloseGapsDialog.h"
#include "CloseGapsTerminology.h"

namespace {

// Every run starts from the preferences file, as the dialog last confirmed it; a cancelled
// dialog stores nothing new; a run hands its settings back in a descriptor and the block.
constexpr LifeCycle kLifeCycle = {true, false, true, true};

// The host's progress and abort callbacks, for the engine.
class EngineHost : public CloseGapsHost {
public:
    explicit EngineHost(const CPSFilter& filter) : filter_(filter) {}
    void ReportProgress(int32_t done, int32_t total) override { filter_.ReportProgress(done, total); }
    bool IsAbortRequested() override { return filter_.IsAbortRequested(); }

private:
    const CPSFilter& filter_;
};

// The output starts as the input: a host need not have copied it.
void CopyPixels(const PixelView& from, const PixelView& to, int32_t channelCount)
{
    for (int32_t y = 0; y < from.height; ++y) {
        const uint8_t* in = from.Row(y);
        uint8_t* out = to.Row(y);
        for (int32_t x = 0; x < from.width; ++x, in += from.columnStep, out += to.columnStep)
            for (int32_t k = 0; k < channelCount; ++k)
                out[k * to.planeStep] = in[k * from.planeStep];
    }
}

} // namespace

CCloseGapsFilter::CCloseGapsFilter() : CSettingsFilter(kLifeCycle) { SetIdentity("Close Gaps", "v1.0 December 2026"); }

bool CCloseGapsFilter::EditSettings(CloseGapsParams& edited)
{
    const int16_t imageMode = filterRecord != nullptr ? filterRecord->imageMode : plugInModeRGBColor;
    CloseGapsDialogData data{edited, *this, input_, channelCount_, imageMode};
    return ShowCloseGapsDialog(data);
}

OSErr CCloseGapsFilter::DoStart()
{
    FilterRecord* record = filterRecord;
    const int16_t planes = ChannelCount();
    if (!IsRecordInRange(planes, closegaps::kPluginDescription.filterCases))
        return filterBadParameters;
    // Settings out of range are refused here, or corrected by the dialog still to come.
    if (TakeRunParams(params) != noErr || (!IsDialogWanted() && !AreValid(EngineSettings(params))))
        return filterBadParameters;
    if (record->advanceState == nullptr)
        return filterBadParameters;
    // A CMYK line test reads the black plane.
    const bool isCmyk = record->imageMode == plugInModeCMYKColor;
    if (isCmyk && planes < 4)
        return filterBadParameters;

    const OSErr advanced = RequestWholeImage(true, true, planes);
    if (advanced != noErr)
        return EndRun(advanced);
    const int32_t width = record->imageSize.h;
    const int32_t height = record->imageSize.v;
    if (width == 0 || height == 0) {
        const OSErr edited = EditRunSettings(params);
        return EndRun(edited == noErr && !AreValid(EngineSettings(params)) ? filterBadParameters : edited);
    }
    if (record->inData == nullptr || record->outData == nullptr)
        return EndRun(filterBadParameters);

    CloseGapsJob job;
    job.image = InputView(planes);
    job.channelCount = std::min<int32_t>(planes, 4);
    job.imageMode = record->imageMode;
    input_ = job.image;
    channelCount_ = job.channelCount;
    const OSErr edited = EditRunSettings(params);
    input_ = PixelView{};
    if (edited != noErr)
        return EndRun(edited);
    job.settings = EngineSettings(params);
    if (!AreValid(job.settings))
        return EndRun(filterBadParameters);

    // Nothing is written before every closure is chosen: a cancelled run leaves the output
    // as the host gave it, and the host keeps nothing of it.
    EngineHost host(*this);
    std::vector<ClosureStroke> strokes;
    if (!FindClosures(job, &host, strokes))
        return EndRun(userCanceledErr);
    const PixelView output = OutputView(planes);
    CopyPixels(job.image, output, job.channelCount);
    DrawClosures(output, job.channelCount, job.imageMode, strokes);
    return EndRun(noErr);
}

OSErr CCloseGapsFilter::EndRun(OSErr result)
{
    ReleaseImage();
    if (result == noErr)
        WriteBackParams(params);
    return result;
}
