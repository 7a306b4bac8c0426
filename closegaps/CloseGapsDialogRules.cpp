#include "CloseGapsDialogRules.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "CloseGapsDialogResources.h"
#include "framework/SettingsCodec.h"

const int32_t kCloseGapsFields[3] = {kCloseGapsMaxGapFieldId, kCloseGapsLineLevelFieldId, kCloseGapsMinAreaFieldId};

std::vector<ClosureStroke> PreviewClosures(const PixelView& page, int32_t channelCount, int16_t imageMode,
                                           const CloseGapsParams& settings, CloseGapsHost* host)
{
    std::vector<ClosureStroke> strokes;
    CloseGapsJob job;
    job.image = page;
    job.channelCount = channelCount;
    job.imageMode = imageMode;
    job.settings = EngineSettings(settings);
    if (page.base == nullptr || page.width <= 0 || page.height <= 0 || !IsWithinRunLimits(CloseGapsParams::Codec(), &settings) ||
        !AreValid(job.settings))
        return strokes;
    FindClosures(job, host, strokes); // a stopped search leaves no strokes
    return strokes;
}

PreviewPicture DrawPreview(const PixelView& page, int32_t channelCount, int16_t imageMode, uint32_t lineLevel,
                           const std::vector<ClosureStroke>& strokes, int32_t maxWidth, int32_t maxHeight)
{
    PreviewPicture picture;
    if (page.base == nullptr || page.width <= 0 || page.height <= 0 || maxWidth <= 0 || maxHeight <= 0)
        return picture;
    const int32_t scale = std::max((page.width + maxWidth - 1) / maxWidth, (page.height + maxHeight - 1) / maxHeight);
    picture.scale = std::max(scale, 1);
    picture.width = (page.width + picture.scale - 1) / picture.scale;
    picture.height = (page.height + picture.scale - 1) / picture.scale;
    picture.pixels.assign(std::size_t(picture.width) * std::size_t(picture.height), kPreviewPaper);

    // Line as the engine reads it: the mean of the colour bytes (CMYK: the black plane's
    // byte) below the line level.
    const bool isCmyk = imageMode == plugInModeCMYKColor;
    const int32_t planes = isCmyk ? 1 : std::min(channelCount, 3);
    const int32_t firstPlane = isCmyk ? 3 : 0;
    const int32_t below = int32_t(lineLevel) * planes;
    for (int32_t y = 0; y < page.height; ++y) {
        const uint8_t* pixel = page.Row(y) + int64_t(firstPlane) * page.planeStep;
        uint32_t* row = &picture.pixels[std::size_t(y / picture.scale) * std::size_t(picture.width)];
        for (int32_t x = 0; x < page.width; ++x, pixel += page.columnStep) {
            int32_t sum = 0;
            for (int32_t k = 0; k < planes; ++k)
                sum += pixel[k * page.planeStep];
            if (sum < below)
                row[x / picture.scale] = kPreviewLine;
        }
    }
    // A closure is a few page pixels, often less than one picture pixel: each is marked
    // with the picture pixels around it too, so that it shows on a whole page.
    for (const ClosureStroke& stroke : strokes)
        ForEachStrokePixel(stroke, [&](int32_t x, int32_t y) {
            if (uint32_t(x) >= uint32_t(page.width) || uint32_t(y) >= uint32_t(page.height))
                return;
            const int32_t px = x / picture.scale, py = y / picture.scale;
            for (int32_t v = std::max(py - 1, 0); v <= std::min(py + 1, picture.height - 1); ++v)
                for (int32_t u = std::max(px - 1, 0); u <= std::min(px + 1, picture.width - 1); ++u)
                    picture.pixels[std::size_t(v) * std::size_t(picture.width) + std::size_t(u)] = kPreviewClosure;
        });
    return picture;
}

std::string ClosureCountText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " gap closed" : " gaps closed");
}

PreviewResult MakePreview(const PreviewRequest& request, CloseGapsHost* host)
{
    PreviewResult result;
    const std::vector<ClosureStroke> strokes =
        PreviewClosures(request.page, request.channelCount, request.imageMode, request.settings, host);
    result.closureCount = strokes.size();
    result.picture = DrawPreview(request.page, request.channelCount, request.imageMode, request.settings.lineLevel,
                                 strokes, request.maxWidth, request.maxHeight);
    return result;
}

struct PreviewWorker::Shared {
    Shared(Ready ready, Maker maker) : ready(std::move(ready)), maker(std::move(maker)) {}

    const Ready ready;
    const Maker maker;
    boost::mutex mutex;
    boost::condition_variable wake;
    boost::thread thread;
    // Written under the mutex; a search reads both without it, to learn that it is no
    // longer wanted.
    std::atomic<uint32_t> latest{0};
    std::atomic<bool> isStopping{false};
    bool isStarted = false;
    bool hasPending = false;
    PreviewRequest pending;
    bool hasMade = false;
    uint32_t madeGeneration = 0;
    PreviewResult made;
};

namespace {

// What the engine asks while it makes the preview of one generation: it stops once a newer
// request came or the worker is stopping. Progress is not shown.
class SearchHost final : public CloseGapsHost {
public:
    SearchHost(const std::atomic<uint32_t>& latest, const std::atomic<bool>& isStopping, uint32_t generation)
        : latest_(latest), isStopping_(isStopping), generation_(generation)
    {
    }
    void ReportProgress(int32_t, int32_t) override {}
    bool IsAbortRequested() override { return isStopping_ || latest_ != generation_; }

private:
    const std::atomic<uint32_t>& latest_;
    const std::atomic<bool>& isStopping_;
    const uint32_t generation_;
};

// Makes one preview; a failure (memory for a page's labels, most likely) shows no closures
// and no picture rather than leaving the dialog waiting.
PreviewResult MakeSafely(const PreviewWorker::Maker& maker, const PreviewRequest& request, CloseGapsHost& host) noexcept
{
    try {
        return maker(request, &host);
    } catch (...) {
        return PreviewResult{};
    }
}

} // namespace

PreviewWorker::PreviewWorker(Ready ready, Maker maker)
    : shared_(std::make_unique<Shared>(std::move(ready), std::move(maker)))
{
}

PreviewWorker::~PreviewWorker() { Stop(); }

uint32_t PreviewWorker::Request(const PreviewRequest& request)
{
    Shared& shared = *shared_;
    uint32_t generation = 0;
    {
        boost::unique_lock<boost::mutex> lock(shared.mutex);
        if (shared.isStopping)
            return shared.latest;
        generation = ++shared.latest;
        shared.pending = request;
        shared.hasPending = true;
        if (!shared.isStarted) {
            try {
                shared.thread = boost::thread([this] { Work(); });
                shared.isStarted = true;
            } catch (...) {
                // Made below, on this thread, as if there were no worker.
            }
        }
        if (shared.isStarted) {
            shared.wake.notify_one();
            return generation;
        }
        shared.hasPending = false;
    }
    SearchHost host(shared.latest, shared.isStopping, generation);
    PreviewResult made = MakeSafely(shared.maker, request, host);
    {
        boost::unique_lock<boost::mutex> lock(shared.mutex);
        shared.made = std::move(made);
        shared.madeGeneration = generation;
        shared.hasMade = true;
    }
    shared.ready(generation);
    return generation;
}

bool PreviewWorker::Take(uint32_t generation, PreviewResult& result)
{
    Shared& shared = *shared_;
    boost::unique_lock<boost::mutex> lock(shared.mutex);
    if (!shared.hasMade || shared.madeGeneration != generation || generation != shared.latest)
        return false;
    result = std::move(shared.made);
    shared.made = PreviewResult{};
    shared.hasMade = false;
    return true;
}

void PreviewWorker::Stop()
{
    Shared& shared = *shared_;
    {
        boost::unique_lock<boost::mutex> lock(shared.mutex);
        shared.isStopping = true;
        shared.wake.notify_one();
    }
    if (shared.thread.joinable())
        shared.thread.join();
}

// The worker's loop: takes the latest request, makes its preview, and keeps it unless a
// newer request or the stop came meanwhile. Nothing escapes it.
void PreviewWorker::Work() noexcept
{
    Shared& shared = *shared_;
    try {
        for (;;) {
            PreviewRequest request;
            uint32_t generation = 0;
            {
                boost::unique_lock<boost::mutex> lock(shared.mutex);
                while (!shared.isStopping && !shared.hasPending)
                    shared.wake.wait(lock);
                if (shared.isStopping)
                    return;
                request = shared.pending;
                generation = shared.latest;
                shared.hasPending = false;
            }
            SearchHost host(shared.latest, shared.isStopping, generation);
            PreviewResult made = MakeSafely(shared.maker, request, host);
            {
                boost::unique_lock<boost::mutex> lock(shared.mutex);
                if (shared.isStopping)
                    return;
                if (generation != shared.latest)
                    continue; // superseded: the newer request is pending
                shared.made = std::move(made);
                shared.madeGeneration = generation;
                shared.hasMade = true;
            }
            shared.ready(generation);
        }
    } catch (...) {
        // Only the wait or `ready` can throw here; the dialog then keeps its last preview.
    }
}
