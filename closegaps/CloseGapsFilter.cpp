#include "CloseGapsFilter.h"

#include <algorithm>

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

} // namespace

CCloseGapsFilter::CCloseGapsFilter() : CSettingsFilter("Close Gaps", "v1.0 December 2026", kLifeCycle) {}

bool CCloseGapsFilter::EditSettings(CloseGapsParams& edited)
{
    const int16_t imageMode = filterRecord != nullptr ? filterRecord->imageMode : plugInModeRGBColor;
    CloseGapsDialogData data{edited, *this, page_, channelCount_, imageMode};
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

    // The output alone, in place: the host has copied the page into it (the property list
    // asks for that), and nothing is drawn before every closure is chosen.
    const OSErr advanced = RequestWholeImage(false, true, planes);
    if (advanced != noErr)
        return EndRun(advanced);
    const int32_t width = record->imageSize.h;
    const int32_t height = record->imageSize.v;
    if (width == 0 || height == 0) {
        const OSErr edited = EditRunSettings(params);
        return EndRun(edited == noErr && !AreValid(EngineSettings(params)) ? filterBadParameters : edited);
    }
    if (record->outData == nullptr)
        return EndRun(filterBadParameters);

    CloseGapsJob job;
    job.image = OutputView(planes);
    job.channelCount = std::min<int32_t>(planes, 4);
    job.imageMode = record->imageMode;
    page_ = job.image;
    channelCount_ = job.channelCount;
    const OSErr edited = EditRunSettings(params);
    page_ = PixelView{};
    if (edited != noErr)
        return EndRun(edited);
    job.settings = EngineSettings(params);
    if (!AreValid(job.settings))
        return EndRun(filterBadParameters);

    // A cancelled run leaves the page as the host gave it, and the host keeps nothing of it.
    EngineHost host(*this);
    return EndRun(CloseGaps(job, &host) ? noErr : userCanceledErr);
}

OSErr CCloseGapsFilter::EndRun(OSErr result)
{
    ReleaseImage();
    if (result == noErr)
        WriteBackParams(params);
    return result;
}
