// What the main dialog decides, apart from its window: which number fields it has and how
// they correct themselves, what OK stores, and the preview (the line art as the engine
// sees it, scaled down, with the closures drawn over it in a highlight colour), made on a
// worker thread so that the dialog answers while a whole page is searched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CloseGaps.h"
#include "CloseGapsParams.h"

// The number fields, in tab order.
extern const int32_t kCloseGapsFields[3];

// The closures the settings would draw on `page`, or none when they are out of range or
// `host` (when given) asked to stop.
std::vector<ClosureStroke> PreviewClosures(const PixelView& page, int32_t channelCount, int16_t imageMode,
                                           const CloseGapsParams& settings, CloseGapsHost* host = nullptr);

// A picture of 32-bit pixels (blue, green, red, unused), top row first.
struct PreviewPicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t scale = 1; // page pixels per picture pixel, along each axis
    std::vector<uint32_t> pixels;
};

constexpr uint32_t kPreviewPaper = 0xFFFFFF;
constexpr uint32_t kPreviewLine = 0x000000;
constexpr uint32_t kPreviewClosure = 0xFF2020; // a red no line art has

// The page scaled down by the smallest whole factor that fits it into maxWidth by maxHeight:
// a picture pixel is line when any page pixel it covers is line, a closure when a pixel of
// a stroke falls in it or in a picture pixel beside it.
PreviewPicture DrawPreview(const PixelView& page, int32_t channelCount, int16_t imageMode, uint32_t lineLevel,
                           const std::vector<ClosureStroke>& strokes, int32_t maxWidth, int32_t maxHeight);

// The count shown under the preview, such as "3 gaps closed".
std::string ClosureCountText(std::size_t count);

// What the count says from a change of the settings until their preview is drawn.
inline constexpr char kFindingGapsText[] = "Finding gaps...";

// One preview to make: the page and how to read it, the settings, and the box it must fit.
struct PreviewRequest {
    PixelView page;
    int32_t channelCount = 3;
    int16_t imageMode = 3; // plugInModeRGBColor or plugInModeCMYKColor
    CloseGapsParams settings;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
};

struct PreviewResult {
    std::size_t closureCount = 0;
    PreviewPicture picture; // empty when there was nothing to draw on
};

// The closures of the request drawn over its page; none when `host` (when given) asked to
// stop.
PreviewResult MakePreview(const PreviewRequest& request, CloseGapsHost* host);

// Makes previews on a thread of its own, one at a time. Each request gets the next
// generation number and stops the search under way, which would only be dropped; when the
// latest request's preview is made, `ready` is called with its generation on the worker
// thread, and Take hands the preview over. The page must stay valid until Stop returns.
class PreviewWorker {
public:
    using Maker = std::function<PreviewResult(const PreviewRequest&, CloseGapsHost*)>;
    // Runs on the worker, so it must not wait for the thread that calls Stop: a window
    // posts a message rather than sending one.
    using Ready = std::function<void(uint32_t generation)>;

    explicit PreviewWorker(Ready ready, Maker maker = MakePreview);
    ~PreviewWorker();
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    // Starts the worker on the first request. When no thread can be started the preview is
    // made on this thread instead, `ready` included. After Stop requests are ignored.
    uint32_t Request(const PreviewRequest& request);
    // Moves the preview of `generation` into `result` when it is made and still the latest.
    bool Take(uint32_t generation, PreviewResult& result);
    // Stops the search under way and waits for the worker, which ends at the engine's next
    // look at the stop: `ready` is never called after this returns.
    void Stop();

private:
    struct Shared;
    void Work() noexcept;

    std::unique_ptr<Shared> shared_;
};
