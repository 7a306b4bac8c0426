// Speed and memory of the spreading engine on page-sized flats, next to OpenCV's labelled
// distance transform doing the same job (each black pixel takes its nearest colour), in
// the same run. OpenCV's labels are approximate; ours are exact.
//
//   sarvel_bench [--width W] [--height H] [--black-width W] [--black-height H]
//                [--repetitions N] [benchmark flags]
//   sarvel_bench --write-flats FILE.png [--width W] [--height H]   (the page only)
//
// Prints Google Benchmark's table, then medians, ratios and the peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "LineArtPage.h"
#include "host/Document.h"
#include "colour/PixelDistance.h"
#include "sarvel/SarvelFilter.h"
#include "sarvel/SarvelThreads.h"
#include "sarvel/SpreadEngine.h"

namespace {

// A4 at 600 dpi for the flats; the slow mostly-black page at 300 dpi, where it already
// takes tens of seconds.
int32_t gWidth = 4960;
int32_t gHeight = 7016;
int32_t gBlackWidth = 2480;
int32_t gBlackHeight = 3508;
int gRepetitions = 5;

struct Page {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb; // interleaved, 3 planes

    uint8_t* At(int32_t x, int32_t y) { return &rgb[(size_t(y) * width + x) * 3]; }
    PixelView View()
    {
        return PixelView{rgb.data(), int64_t(width) * 3, 3, 1, width, height, 3};
    }
};

// The generated line-art page, flatted: pixels darker than mid-grey become pure black
// line, and every 4-connected area of the rest gets a colour of its own.
Page MakeFlats(int32_t width, int32_t height, uint32_t seed)
{
    linepage::PageOptions options;
    options.width = width;
    options.height = height;
    options.seed = seed;
    const pihost::Document art = linepage::MakeLineArtPage(options);
    Page page;
    page.width = width;
    page.height = height;
    page.rgb.resize(size_t(width) * height * 3);
    for (size_t i = 0; i < page.rgb.size(); i += 3) {
        const int grey = (art.pixels[i] + art.pixels[i + 1] + art.pixels[i + 2]) / 3;
        const uint8_t value = grey < 128 ? 0 : 255;
        page.rgb[i] = page.rgb[i + 1] = page.rgb[i + 2] = value;
    }
    std::mt19937 random(seed);

    // Flat every white area with its own colour (explicit stack, no recursion).
    std::vector<int32_t> stack;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = page.At(x, y);
            if (!(p[0] == 255 && p[1] == 255 && p[2] == 255))
                continue;
            uint8_t colour[3];
            do {
                for (uint8_t& c : colour)
                    c = uint8_t(40 + random() % 200);
            } while (colour[0] == 255 && colour[1] == 255 && colour[2] == 255);
            stack.assign(1, y * width + x);
            std::memcpy(p, colour, 3);
            while (!stack.empty()) {
                const int32_t at = stack.back();
                stack.pop_back();
                const int32_t ax = at % width, ay = at / width;
                const int32_t nx[4] = {ax + 1, ax - 1, ax, ax};
                const int32_t ny[4] = {ay, ay, ay + 1, ay - 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= width || ny[k] >= height)
                        continue;
                    uint8_t* q = page.At(nx[k], ny[k]);
                    if (q[0] == 255 && q[1] == 255 && q[2] == 255) {
                        std::memcpy(q, colour, 3);
                        stack.push_back(ny[k] * width + nx[k]);
                    }
                }
            }
        }
    return page;
}

// The slow case: the top tenth coloured, the rest solid black.
Page MakeMostlyBlack(int32_t width, int32_t height)
{
    Page page;
    page.width = width;
    page.height = height;
    page.rgb.assign(size_t(width) * height * 3, 0);
    for (int32_t y = 0; y < height / 10; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = page.At(x, y);
            p[0] = uint8_t(x * 255 / width);
            p[1] = 180;
            p[2] = uint8_t(y * 255 / height);
        }
    return page;
}

Page& Flats()
{
    static Page page = MakeFlats(gWidth, gHeight, 20190801);
    return page;
}

Page& MostlyBlack()
{
    static Page page = MakeMostlyBlack(gBlackWidth, gBlackHeight);
    return page;
}

size_t gLargestTableBytes = 0;

// The search's own table plus the engine's walk copy of it (16 bytes an entry).
size_t TableBytes(const CPixelDistance& search)
{
    return (search.EntryCount() + 1) * sizeof(OffsetEntry) + search.EntryCount() * 16;
}

void SpreadSingle(benchmark::State& state, Page& page, int16_t maxDepth, bool paintsWhite)
{
    Page output = page;
    SpreadSettings settings;
    settings.paintsRemainderWhite = paintsWhite;
    for (auto _ : state) {
        state.PauseTiming();
        output.rgb = page.rgb;
        CPixelDistance search; // a fresh table per run, as in a fresh filter object
        search.maxRings = uint16_t(maxDepth);
        state.ResumeTiming();
        SpreadRows(page.View(), output.View(), settings, search, 0, page.height, nullptr);
        gLargestTableBytes = std::max(gLargestTableBytes, TableBytes(search));
        benchmark::DoNotOptimize(output.rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(page.width) * page.height);
}

class NoHost : public PassHost {
public:
    void Progress(int32_t, int32_t) override {}
    bool IsAbortRequested() override { return false; }
};

void SpreadThreaded(benchmark::State& state, Page& page, int16_t maxDepth, bool paintsWhite)
{
    const int32_t workers = int32_t(state.range(0));
    Page output = page;
    CSarvelFilter filter;
    filter.params.maxDepth = maxDepth;
    filter.params.paintRemainder = paintsWhite ? 'W' : 'B';
    SarvelThread prototype(filter, filter.params);
    prototype.imageWidth = uint16_t(page.width);
    prototype.imageHeight = uint16_t(page.height);
    prototype.planeCount = 3;
    prototype.blackThreshold = kRgbBlackAtMost;
    prototype.inBase = page.rgb.data();
    prototype.outBase = output.rgb.data();
    prototype.inColumnStep = prototype.outColumnStep = 3;
    prototype.inRowStep = prototype.outRowStep = page.width * 3;
    NoHost host;
    for (auto _ : state) {
        state.PauseTiming();
        output.rgb = page.rgb;
        prototype.outBase = output.rgb.data();
        state.ResumeTiming();
        if (!filter.RunThreadedPass(prototype, workers, host))
            state.SkipWithError("a worker failed");
        benchmark::DoNotOptimize(output.rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(page.width) * page.height);
}

// OpenCV's nearest-feature labels, one label per source pixel, then each black pixel
// gathers the colour of its label's pixel.
void OpenCvSingle(benchmark::State& state, Page& page)
{
    cv::setNumThreads(1);
    const int32_t width = page.width, height = page.height;
    Page output = page;
    cv::Mat black(height, width, CV_8UC1);
    cv::Mat distance, labels;
    std::vector<int32_t> labelPixel;
    for (auto _ : state) {
        state.PauseTiming();
        output.rgb = page.rgb;
        state.ResumeTiming();
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* p = page.At(0, y);
            uint8_t* m = black.ptr<uint8_t>(y);
            for (int32_t x = 0; x < width; ++x, p += 3)
                m[x] = (p[0] <= kRgbBlackAtMost && p[1] <= kRgbBlackAtMost &&
                        p[2] <= kRgbBlackAtMost) ? 255 : 0;
        }
        cv::distanceTransform(black, distance, labels, cv::DIST_L2, cv::DIST_MASK_5,
                              cv::DIST_LABEL_PIXEL);
        labelPixel.assign(size_t(width) * height + 1, -1);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* m = black.ptr<uint8_t>(y);
            const int32_t* l = labels.ptr<int32_t>(y);
            for (int32_t x = 0; x < width; ++x)
                if (m[x] == 0)
                    labelPixel[size_t(l[x])] = y * width + x;
        }
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* m = black.ptr<uint8_t>(y);
            const int32_t* l = labels.ptr<int32_t>(y);
            for (int32_t x = 0; x < width; ++x)
                if (m[x] != 0) {
                    const int32_t source = labelPixel[size_t(l[x])];
                    std::memcpy(output.At(x, y), &page.rgb[size_t(source) * 3], 3);
                }
        }
        benchmark::DoNotOptimize(output.rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

// Keeps the median real time of every benchmark for the summary.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medianSeconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianSeconds[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedRealTime() * 1e-3; // reported in ms
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                medianSeconds[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedRealTime() * 1e-3;
        ConsoleReporter::ReportRuns(runs);
    }
};

long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    std::string flatsPath;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--write-flats" && i + 1 < argc)
            flatsPath = argv[++i];
        else if (arg == "--width" && i + 1 < argc)
            gWidth = std::atoi(argv[++i]);
        else if (arg == "--height" && i + 1 < argc)
            gHeight = std::atoi(argv[++i]);
        else if (arg == "--black-width" && i + 1 < argc)
            gBlackWidth = std::atoi(argv[++i]);
        else if (arg == "--black-height" && i + 1 < argc)
            gBlackHeight = std::atoi(argv[++i]);
        else if (arg == "--repetitions" && i + 1 < argc)
            gRepetitions = std::atoi(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    if (!flatsPath.empty()) {
        pihost::Document document;
        document.width = gWidth;
        document.height = gHeight;
        document.planes = 3;
        document.pixels = Flats().rgb;
        std::string error;
        if (!pihost::WriteDocument(flatsPath, document, error)) {
            std::fprintf(stderr, "sarvel_bench: cannot write %s: %s\n", flatsPath.c_str(),
                         error.c_str());
            return 1;
        }
        return 0;
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    const int32_t cores = int32_t(std::max(1u, std::thread::hardware_concurrency()));
    const int32_t workers = WorkerCountFor(cores);
    std::printf("page %d x %d, %d logical processors, %d workers\n", gWidth, gHeight, cores,
                workers);
    Flats();
    long blackPixels = 0;
    for (size_t i = 0; i < Flats().rgb.size(); i += 3)
        blackPixels += Flats().rgb[i] <= 8 && Flats().rgb[i + 1] <= 8 && Flats().rgb[i + 2] <= 8;
    std::printf("flats: %.1f %% black\n", 100.0 * blackPixels / (double(gWidth) * gHeight));

    benchmark::RegisterBenchmark("flats/sarvel_single", [](benchmark::State& s) {
        SpreadSingle(s, Flats(), 256, false);
    })->Unit(benchmark::kMillisecond)->Repetitions(gRepetitions)->ReportAggregatesOnly(true)->Iterations(1);
    for (int32_t n = 2; n <= workers; n *= 2)
        benchmark::RegisterBenchmark("flats/sarvel_threads", [](benchmark::State& s) {
            SpreadThreaded(s, Flats(), 256, false);
        })->Arg(n)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(gRepetitions)->ReportAggregatesOnly(true)->Iterations(1);
    if ((workers & (workers - 1)) != 0)
        benchmark::RegisterBenchmark("flats/sarvel_threads", [](benchmark::State& s) {
            SpreadThreaded(s, Flats(), 256, false);
        })->Arg(workers)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(gRepetitions)->ReportAggregatesOnly(true)->Iterations(1);
    benchmark::RegisterBenchmark("flats/opencv_single", [](benchmark::State& s) {
        OpenCvSingle(s, Flats());
    })->Unit(benchmark::kMillisecond)->Repetitions(gRepetitions)->ReportAggregatesOnly(true)->Iterations(1);
    benchmark::RegisterBenchmark("black90/sarvel_single_depth256_W", [](benchmark::State& s) {
        SpreadSingle(s, MostlyBlack(), 256, true);
    })->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("black90/sarvel_threads_depth256_W", [](benchmark::State& s) {
        SpreadThreaded(s, MostlyBlack(), 256, true);
    })->Arg(workers)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& m = reporter.medianSeconds;
    auto get = [&](const std::string& name) {
        const auto it = m.find(name);
        return it == m.end() ? 0.0 : it->second;
    };
    const double single = get("flats/sarvel_single");
    const double opencv = get("flats/opencv_single");
    const double threaded = get("flats/sarvel_threads/" + std::to_string(workers));
    std::printf("\nmedians (s): sarvel single %.3f, sarvel %d workers %.3f, opencv single %.3f\n",
                single, workers, threaded, opencv);
    if (opencv > 0 && single > 0)
        std::printf("sarvel single / opencv single: %.2f (target <= 2.00)\n", single / opencv);
    if (threaded > 0 && single > 0)
        std::printf("speed-up with %d workers: %.2f (target >= %.2f = 0.8 x %d cores)\n", workers,
                    single / threaded, 0.8 * cores, cores);
    std::printf("90%% black %d x %d, depth 256, W: single %.3f s, %d workers %.3f s\n",
                gBlackWidth, gBlackHeight,
                get("black90/sarvel_single_depth256_W"), workers,
                get("black90/sarvel_threads_depth256_W/" + std::to_string(workers)));
    const double bufferMiB = 2.0 * double(gWidth) * gHeight * 3 / (1 << 20);
    std::printf("memory: flats input + output buffers %.1f MiB; offset tables at most %.2f MiB "
                "per worker (deepest search of any page); peak resident of this program %.1f MiB "
                "(pages, copies and OpenCV's buffers included)\n",
                bufferMiB, gLargestTableBytes / double(1 << 20), PeakResidentKiB() / 1024.0);
    return 0;
}
