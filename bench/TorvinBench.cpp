// Torvin's start step against the OpenCV ways of giving every white area of a line-art
// page a colour of its own, all single-threaded, in one process and on the same page.
//
//   torvin_bench [--page=WIDTHxHEIGHT] [google benchmark flags]
//
// The page defaults to A4 at 600 dpi. After the timings the program prints the medians,
// their ratios to the OpenCV flood-fill loop, and the memory each way needs at its peak
// beyond what the process held before it started.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "LineArtPage.h"
#include "OpenCvFlats.h"
#include "QuietFillHost.h"
#include "colour/Palette.h"
#include "framework/PluginEntry.h"
#include "host/ColourSpaces.h"
#include "host/FilterRun.h"
#include "torvin/Torvin.h"

namespace {

// A filter that only asks for the whole image, to show what the stand-in host's copies
// into and out of its buffer cost on their own.
class RequestOnly : public CPSFilter {
public:
    OSErr DoStart() override
    {
        const OSErr result = RequestWholeImage(false, true);
        ReleaseImage();
        return result;
    }
};

bool gRequestOnly = false;

linepage::PageOptions gPageOptions;

const pihost::Document& Page()
{
    static const pihost::Document page = linepage::MakeLineArtPage(gPageOptions);
    return page;
}

double PageMegapixels() { return double(Page().width) * Page().height / 1e6; }

// Torvin with the defaults, the way a host without a recorded descriptor runs it.
pihost::RunResult RunTorvinThroughHost(pihost::Document& document, bool requestOnly = false)
{
    std::vector<char> block(kTorvinParamsSize);
    const TorvinSettings defaults;
    std::memcpy(block.data(), static_cast<const TorvinSettings*>(&defaults), kTorvinParamsSize);
    pihost::RunOptions options;
    options.parameterBlock = &block;
    gRequestOnly = requestOnly;
    const pihost::RunResult result = pihost::RunFilter(PluginMain, document, options);
    gRequestOnly = false;
    return result;
}

void RunTorvinEngine(pihost::Document& document)
{
    const PixelView view = PixelView::Interleaved(document.pixels.data(), document.width, document.height, 3);
    FillWithDefaults(view);
}

// The lines of the page as floodFill's mask: a one-pixel frame around the image, lines
// non-zero, paper zero. Filling with the mask leaves connectivity to the mask alone.
void ThresholdToFillMask(const cv::Mat& rgb, cv::Mat& grey, cv::Mat& mask)
{
    mask.create(rgb.rows + 2, rgb.cols + 2, CV_8UC1);
    mask.row(0).setTo(255);
    mask.row(mask.rows - 1).setTo(255);
    mask.col(0).setTo(255);
    mask.col(mask.cols - 1).setTo(255);
    cv::Mat lines = mask(cv::Rect(1, 1, rgb.cols, rgb.rows));
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    cv::threshold(grey, lines, 127, 255, cv::THRESH_BINARY_INV);
}

// One floodFill per white area, all with the same mask, each writing the area's colour
// straight into the page; the page is cleared to black first, so the lines end black.
void RunOpenCvFloodFill(pihost::Document& document, cv::Mat& grey, cv::Mat& mask)
{
    cv::Mat rgb(document.height, document.width, CV_8UC3, document.pixels.data());
    ThresholdToFillMask(rgb, grey, mask);
    rgb.setTo(cv::Scalar::all(0));
    constexpr int kFlags = 4 | cv::FLOODFILL_FIXED_RANGE | (1 << 8);
    ColourSource colours;
    for (int y = 0; y < rgb.rows; ++y) {
        const uint8_t* row = mask.ptr<uint8_t>(y + 1) + 1;
        for (int x = 0; x < rgb.cols; ++x) {
            if (row[x] != 0)
                continue;
            const cv::Vec3b colour = colours.Next();
            cv::floodFill(rgb, mask, cv::Point(x, y), cv::Scalar(colour[0], colour[1], colour[2]), nullptr,
                          cv::Scalar(), cv::Scalar(), kFlags);
        }
    }
}

// The same with the mask only marking each area, whose colour is then written over the
// area's bounding box.
void RunOpenCvFloodFillMaskOnly(pihost::Document& document, cv::Mat& grey, cv::Mat& mask)
{
    cv::Mat rgb(document.height, document.width, CV_8UC3, document.pixels.data());
    ThresholdToFillMask(rgb, grey, mask);
    rgb.setTo(cv::Scalar::all(0));
    constexpr int kFlags = 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (1 << 8);
    ColourSource colours;
    for (int y = 0; y < rgb.rows; ++y) {
        const uint8_t* row = mask.ptr<uint8_t>(y + 1) + 1;
        for (int x = 0; x < rgb.cols; ++x) {
            if (row[x] != 0)
                continue;
            cv::Rect box;
            cv::floodFill(grey, mask, cv::Point(x, y), cv::Scalar(), &box, cv::Scalar::all(255),
                          cv::Scalar::all(255), kFlags);
            const cv::Vec3b colour = colours.Next();
            for (int by = box.y; by < box.y + box.height; ++by) {
                uint8_t* m = mask.ptr<uint8_t>(by + 1) + 1;
                cv::Vec3b* p = rgb.ptr<cv::Vec3b>(by);
                for (int bx = box.x; bx < box.x + box.width; ++bx)
                    if (m[bx] == 1) {
                        m[bx] = 2;
                        p[bx] = colour;
                    }
            }
        }
    }
}

void RunOpenCvComponents(pihost::Document& document, cv::Mat& grey, cv::Mat& mask, cv::Mat& labels)
{
    cv::Mat rgb(document.height, document.width, CV_8UC3, document.pixels.data());
    ColourComponents(rgb, grey, mask, labels);
}

// Each iteration works on a fresh copy of the page; only the work itself is timed.
template <class Work>
void TimeOnPage(benchmark::State& state, Work work)
{
    for (auto _ : state) {
        pihost::Document document = Page();
        const auto start = std::chrono::steady_clock::now();
        work(document);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        benchmark::DoNotOptimize(document.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(Page().width) * Page().height);
}

void BM_TorvinThroughHost(benchmark::State& state)
{
    TimeOnPage(state, [](pihost::Document& d) {
        if (RunTorvinThroughHost(d).result != 0)
            std::abort();
    });
}

void BM_TorvinEngine(benchmark::State& state) { TimeOnPage(state, RunTorvinEngine); }

void BM_HostBufferCopiesOnly(benchmark::State& state)
{
    TimeOnPage(state, [](pihost::Document& d) { RunTorvinThroughHost(d, true); });
}

void BM_OpenCvFloodFill(benchmark::State& state)
{
    // Like Torvin, each run starts from the page alone: its images are made within it.
    cv::setNumThreads(1);
    TimeOnPage(state, [](pihost::Document& d) {
        cv::Mat grey, mask;
        RunOpenCvFloodFill(d, grey, mask);
    });
}

void BM_OpenCvFloodFillMaskOnly(benchmark::State& state)
{
    // Like Torvin, each run starts from the page alone: its images are made within it.
    cv::setNumThreads(1);
    TimeOnPage(state, [](pihost::Document& d) {
        cv::Mat grey, mask;
        RunOpenCvFloodFillMaskOnly(d, grey, mask);
    });
}

void BM_OpenCvConnectedComponents(benchmark::State& state)
{
    // Like Torvin, each run starts from the page alone: its images are made within it.
    cv::setNumThreads(1);
    TimeOnPage(state, [](pihost::Document& d) {
        cv::Mat grey, mask, labels;
        RunOpenCvComponents(d, grey, mask, labels);
    });
}

constexpr int kRepetitions = 7;

void RegisterPageBenchmarks()
{
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"TorvinThroughHost", BM_TorvinThroughHost},
        {"TorvinEngine", BM_TorvinEngine},
        {"HostBufferCopiesOnly", BM_HostBufferCopiesOnly},
        {"OpenCvFloodFill", BM_OpenCvFloodFill},
        {"OpenCvFloodFillMaskOnly", BM_OpenCvFloodFillMaskOnly},
        {"OpenCvConnectedComponents", BM_OpenCvConnectedComponents},
    };
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
}

// Keeps the median of every benchmark for the summary.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianMs[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medianMs;
};

// Peak resident memory while `work` runs, above what the process held before it.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return -1;
}

template <class Work>
double PeakMegabytes(Work work)
{
    pihost::Document document = Page();
    std::ofstream("/proc/self/clear_refs") << "5"; // restarts the high-water mark
    const long before = StatusKb("VmRSS");
    work(document);
    const long peak = StatusKb("VmHWM");
    return (peak - before) / 1024.0;
}

} // namespace

CPSFilter* NewFilterObject()
{
    if (gRequestOnly)
        return new (std::nothrow) RequestOnly;
    return new (std::nothrow) CTorvin;
}

int main(int argc, char** argv)
{
    // Our own flag first; the rest goes to Google Benchmark.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "--page=%dx%d", &w, &h) == 2 && w > 0 && h > 0 &&
            w <= pihost::kMaxDocumentSide && h <= pihost::kMaxDocumentSide) {
            gPageOptions.width = w;
            gPageOptions.height = h;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    cv::setNumThreads(1);

    std::printf("page: %d x %d, %.1f megapixels\n", Page().width, Page().height, PageMegapixels());
    RegisterPageBenchmarks();
    MedianReporter reporter; // plain text: the summary below is read in logs
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& m = reporter.medianMs;
    auto find = [&m](const char* name) {
        const auto found = m.find(name);
        return found == m.end() ? 0.0 : found->second;
    };
    const double floodFill = find("OpenCvFloodFill");
    std::printf("\nmedians (ms) and ratio to the OpenCV floodFill loop:\n");
    for (const auto& [name, ms] : m)
        std::printf("  %-32s %9.1f ms  %7.1f Mpx/s  %5.2f x\n", name.c_str(), ms, PageMegapixels() / (ms / 1000),
                    floodFill > 0 ? ms / floodFill : 0.0);

    std::printf("\npeak memory beyond the process's own (MB; the page itself is %.1f MB):\n",
                Page().pixels.size() / 1048576.0);
    std::printf("  %-32s %9.1f\n", "Torvin through the host",
                PeakMegabytes([](pihost::Document& d) { RunTorvinThroughHost(d); }));
    std::printf("  %-32s %9.1f\n", "host buffer copies only",
                PeakMegabytes([](pihost::Document& d) { RunTorvinThroughHost(d, true); }));
    std::printf("  %-32s %9.1f\n", "Torvin engine in place", PeakMegabytes(RunTorvinEngine));
    std::printf("  %-32s %9.1f\n", "OpenCV floodFill loop", PeakMegabytes([](pihost::Document& d) {
                    cv::Mat grey, mask;
                    RunOpenCvFloodFill(d, grey, mask);
                }));
    std::printf("  %-32s %9.1f\n", "OpenCV connectedComponents", PeakMegabytes([](pihost::Document& d) {
                    cv::Mat grey, mask, labels;
                    RunOpenCvComponents(d, grey, mask, labels);
                }));
    return 0;
}
