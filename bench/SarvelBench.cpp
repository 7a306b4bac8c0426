// Speed and memory of Sarvel's spreading pass on A4 pages at 600 dpi, next to OpenCV's
// labelled distance transform doing the same job in the same run: every black pixel takes
// the colour of its nearest source, and black beyond the depth turns white or stays as
// the remainder setting says. OpenCV's labels are approximate; ours are exact.
//
//   sarvel-bench [--width W] [--height H] [--repetitions N] [benchmark flags]
//   sarvel-bench --check [--width W] [--height H]    (fast pass against the offset walk)
//   sarvel-bench --corners [benchmark flags]         (the worst pages only)
//   sarvel-bench --write-flats FILE.png | --write-black FILE.png [--width W] [--height H]
//
// Pages: "flats", the generated comic page with every area flatted in a colour of its own
// and pure black lines, and "black", the same flats seen through round holes in a black
// sheet: about 97 % black, its deepest pixels some 500 pixels from a colour at A4 600 dpi.
// Prints Google Benchmark's table, then medians, ratios and memory.
//
// The worst pages: black squares of 300 to 2000 pixels a side with a few colour pixels in
// one corner, where most searches run off the page before they meet a colour, one run each
// at depths 10, 256, 300 and 65535 on one thread. Run them alone with --corners.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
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
#include "colour/PixelDistance.h"
#include "host/Document.h"
#include "sarvel/DistanceTransform.h"
#include "sarvel/SarvelThreads.h"
#include "sarvel/SpreadEngine.h"

namespace {

int32_t gWidth = 4960; // A4 at 600 dpi
int32_t gHeight = 7016;
int gRepetitions = 5;

constexpr int16_t kDepths[] = {10, 256, 65535 - 65536}; // 65535 as the int16 the host stores
constexpr int16_t kDefaultDepth = 256;

struct Page {
    std::string name;
    bool paintsWhite = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb; // interleaved, 3 planes

    uint8_t* At(int32_t x, int32_t y) { return &rgb[(size_t(y) * width + x) * 3]; }
    PixelView View()
    {
        return PixelView{rgb.data(), int64_t(width) * 3, 3, 1, width, height, 3};
    }
    double BlackShare() const
    {
        size_t black = 0;
        for (size_t i = 0; i < rgb.size(); i += 3)
            black += rgb[i] <= kRgbBlackAtMost && rgb[i + 1] <= kRgbBlackAtMost &&
                     rgb[i + 2] <= kRgbBlackAtMost;
        return double(black) / (double(width) * height);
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
    page.name = "flats";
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

// The flats under a black sheet with round holes on a jittered grid: hole radius and
// pitch scale with the page (80 and 800 pixels at A4 600 dpi).
Page MakeMostlyBlack(const Page& flats, uint32_t seed)
{
    Page page = flats;
    page.name = "black";
    page.paintsWhite = true;
    const double scale = std::min(page.width / 4960.0, page.height / 7016.0);
    const double pitch = 800 * scale, radius = 80 * scale;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.3 * pitch, 0.3 * pitch);
    std::vector<std::pair<double, double>> holes;
    for (double cy = pitch / 2; cy < page.height; cy += pitch)
        for (double cx = pitch / 2; cx < page.width; cx += pitch)
            holes.emplace_back(cx + jitter(random), cy + jitter(random));
    std::vector<uint8_t> isHole(size_t(page.width) * page.height, 0);
    for (const auto& [cx, cy] : holes)
        for (int32_t y = std::max(0, int32_t(cy - radius)); y <= std::min(page.height - 1, int32_t(cy + radius)); ++y)
            for (int32_t x = std::max(0, int32_t(cx - radius)); x <= std::min(page.width - 1, int32_t(cx + radius)); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    isHole[size_t(y) * page.width + x] = 1;
    for (size_t i = 0; i < isHole.size(); ++i)
        if (!isHole[i])
            std::memset(&page.rgb[i * 3], 0, 3);
    return page;
}

Page& Flats()
{
    static Page page = MakeFlats(gWidth, gHeight, 20190801);
    return page;
}

Page& MostlyBlack()
{
    static Page page = MakeMostlyBlack(Flats(), 7);
    return page;
}

SpreadSettings SettingsFor(const Page& page, int16_t maxDepth)
{
    SpreadSettings settings;
    settings.paintsRemainderWhite = page.paintsWhite;
    settings.maxDepth = uint16_t(maxDepth);
    return settings;
}

void SpreadSingle(benchmark::State& state, Page& page, int16_t maxDepth)
{
    Page output = page;
    for (auto _ : state) {
        state.PauseTiming();
        output.rgb = page.rgb;
        state.ResumeTiming();
        SpreadRows(SpreadJob{page.View(), output.View(), SettingsFor(page, maxDepth)}, 0,
                   page.height, nullptr);
        benchmark::DoNotOptimize(output.rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(page.width) * page.height);
}

class NoHost : public PassHost {
public:
    void Progress(int32_t, int32_t) override {}
    bool IsAbortRequested() override { return false; }
};

void SpreadThreaded(benchmark::State& state, Page& page, int16_t maxDepth)
{
    const int32_t workers = int32_t(state.range(0));
    Page output = page;
    NoHost host;
    for (auto _ : state) {
        state.PauseTiming();
        output.rgb = page.rgb;
        const SpreadJob job{page.View(), output.View(), SettingsFor(page, maxDepth)};
        state.ResumeTiming();
        if (RunSpreadJob(job, workers, host) != PassEnd::complete)
            state.SkipWithError("a worker failed");
        benchmark::DoNotOptimize(output.rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(page.width) * page.height);
}

// OpenCV's nearest-source labels, one label per source pixel; each black pixel gathers
// the colour of its label's pixel, or follows the remainder rule beyond the depth.
void OpenCvSingle(benchmark::State& state, Page& page, int16_t maxDepth)
{
    cv::setNumThreads(1);
    const int32_t width = page.width, height = page.height;
    const float reach = float(SearchReach(CPixelDistance::kBuiltRings, uint16_t(maxDepth)));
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
            const float* d = distance.ptr<float>(y);
            for (int32_t x = 0; x < width; ++x) {
                if (m[x] == 0)
                    continue;
                if (d[x] > reach) {
                    if (page.paintsWhite)
                        std::memset(output.At(x, y), 255, 3);
                    continue;
                }
                const int32_t source = labelPixel[size_t(l[x])];
                if (source >= 0)
                    std::memcpy(output.At(x, y), &page.rgb[size_t(source) * 3], 3);
            }
        }
        benchmark::DoNotOptimize(output.rgb.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

// Keeps the median real time of every benchmark, by name, for the summary.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medianSeconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool isSingle = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (isMedian || isSingle)
                medianSeconds[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedRealTime() * 1e-3; // reported in ms
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

long PeakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string DepthName(int16_t depth) { return std::to_string(uint16_t(depth)); }

Page MakeCornerPage(int32_t side)
{
    Page page;
    page.name = "corner " + std::to_string(side);
    page.paintsWhite = true;
    page.width = page.height = side;
    page.rgb = linepage::MakeCornerPage(side, side).pixels;
    return page;
}

constexpr int32_t kCornerSides[] = {300, 400, 500, 1000, 2000};
constexpr int16_t kCornerDepths[] = {10, 256, 300, 65535 - 65536};

std::string CornerName(int32_t side, int16_t depth)
{
    return "corner/side:" + std::to_string(side) + "/depth:" + DepthName(depth);
}

void RegisterCorners()
{
    for (const int32_t side : kCornerSides)
        for (const int16_t depth : kCornerDepths)
            benchmark::RegisterBenchmark(CornerName(side, depth).c_str(),
                                         [side, depth](benchmark::State& s) {
                                             Page page = MakeCornerPage(side);
                                             SpreadSingle(s, page, depth);
                                         })
                ->Unit(benchmark::kMillisecond)->Iterations(1);
}

void Register(Page& (*page)(), int32_t workers)
{
    const std::string name = page().name;
    for (const int16_t depth : kDepths)
        benchmark::RegisterBenchmark((name + "/sarvel_single/depth:" + DepthName(depth)).c_str(),
                                     [page, depth](benchmark::State& s) { SpreadSingle(s, page(), depth); })
            ->Unit(benchmark::kMillisecond)->Repetitions(gRepetitions)->ReportAggregatesOnly(true)->Iterations(1);
    for (int32_t n = 1; n <= workers; ++n)
        benchmark::RegisterBenchmark((name + "/sarvel_threads/depth:" + DepthName(kDefaultDepth)).c_str(),
                                     [page](benchmark::State& s) { SpreadThreaded(s, page(), kDefaultDepth); })
            ->Arg(n)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(gRepetitions)->ReportAggregatesOnly(true)->Iterations(1);
    benchmark::RegisterBenchmark((name + "/opencv_single/depth:" + DepthName(kDefaultDepth)).c_str(),
                                 [page](benchmark::State& s) { OpenCvSingle(s, page(), kDefaultDepth); })
        ->Unit(benchmark::kMillisecond)->Repetitions(gRepetitions)->ReportAggregatesOnly(true)->Iterations(1);
}

void SummariseCorners(const MedianReporter& reporter)
{
    auto get = [&](int32_t side, int16_t depth) {
        const auto it = reporter.medianSeconds.find(CornerName(side, depth));
        return it == reporter.medianSeconds.end() ? 0.0 : it->second;
    };
    if (get(kCornerSides[0], kCornerDepths[0]) <= 0)
        return;
    std::printf("\nblack squares, colour in one corner, one thread, s:\n");
    std::printf("  side   depth 10  depth 256  depth 300  depth 65535  65535 / 10\n");
    for (const int32_t side : kCornerSides) {
        std::printf("  %4d", side);
        for (const int16_t depth : kCornerDepths)
            std::printf("  %9.3f", get(side, depth));
        const double shallow = get(side, 10);
        std::printf("  %10.1f\n", shallow > 0 ? get(side, -1) / shallow : 0.0);
    }
}

void Summarise(const MedianReporter& reporter, const Page& page, int32_t workers)
{
    auto get = [&](const std::string& name) {
        const auto it = reporter.medianSeconds.find(page.name + "/" + name);
        return it == reporter.medianSeconds.end() ? 0.0 : it->second;
    };
    if (get("sarvel_single/depth:10") <= 0)
        return;
    const std::string d = "/depth:" + DepthName(kDefaultDepth);
    const double single = get("sarvel_single" + d);
    const double opencv = get("opencv_single" + d);
    std::printf("\n%s (%.1f %% black), medians in s:\n", page.name.c_str(), 100 * page.BlackShare());
    for (const int16_t depth : kDepths)
        std::printf("  sarvel, one thread, depth %5s   %.3f\n", DepthName(depth).c_str(),
                    get("sarvel_single/depth:" + DepthName(depth)));
    for (int32_t n = 1; n <= workers; ++n)
        std::printf("  sarvel, %d worker%s, depth 256      %.3f\n", n, n == 1 ? " " : "s",
                    get("sarvel_threads" + d + "/" + std::to_string(n)));
    std::printf("  opencv, one thread, depth 256     %.3f\n", opencv);
    if (opencv > 0)
        std::printf("  sarvel one thread / opencv: %.2f (target <= 0.50)\n", single / opencv);
    const double two = get("sarvel_threads" + d + "/2");
    if (two > 0)
        std::printf("  one thread / 2 workers: %.2f (target >= 1.70)\n", single / two);
    const double shallow = get("sarvel_single/depth:10");
    if (shallow > 0)
        std::printf("  depth 65535 / depth 10: %.2f\n", get("sarvel_single/depth:65535") / shallow);
}

// The fast pass against the offset walk, byte for byte, on pages where the walk takes
// seconds rather than hours: the flats at the default depth, the mostly black page at
// depth 10, and a quarter of it at every depth.
int Check()
{
    struct Case {
        Page page;
        int16_t depth;
    };
    Page quarter = MakeMostlyBlack(MakeFlats(gWidth / 4, gHeight / 4, 20190801), 7);
    const Case cases[] = {{Flats(), kDefaultDepth}, {MostlyBlack(), 10}, {quarter, 10},
                          {quarter, kDefaultDepth}, {quarter, -1}};
    int failures = 0;
    for (const Case& c : cases) {
        Page fast = c.page, walked = c.page;
        CPixelDistance walkSearch;
        Page input = c.page;
        SpreadRows(SpreadJob{input.View(), fast.View(), SettingsFor(input, c.depth)}, 0,
                   input.height, nullptr);
        WalkRows(SpreadJob{input.View(), walked.View(), SettingsFor(input, c.depth)}, walkSearch,
                 0, input.height, nullptr);
        size_t differing = 0;
        for (size_t i = 0; i < fast.rgb.size(); ++i)
            differing += fast.rgb[i] != walked.rgb[i];
        std::printf("%s %d x %d, depth %s: %s\n", c.page.name.c_str(), c.page.width, c.page.height,
                    DepthName(c.depth).c_str(),
                    differing == 0 ? "same bytes as the walk" : "DIFFERS from the walk");
        failures += differing != 0;
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    std::string flatsPath, blackPath;
    bool isCheck = false;
    bool isCornersOnly = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--write-flats" && i + 1 < argc)
            flatsPath = argv[++i];
        else if (arg == "--write-black" && i + 1 < argc)
            blackPath = argv[++i];
        else if (arg == "--check")
            isCheck = true;
        else if (arg == "--corners")
            isCornersOnly = true;
        else if (arg == "--width" && i + 1 < argc)
            gWidth = std::atoi(argv[++i]);
        else if (arg == "--height" && i + 1 < argc)
            gHeight = std::atoi(argv[++i]);
        else if (arg == "--repetitions" && i + 1 < argc)
            gRepetitions = std::atoi(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    for (const auto& [path, page] : {std::make_pair(flatsPath, &Flats), std::make_pair(blackPath, &MostlyBlack)}) {
        if (path.empty())
            continue;
        pihost::Document document;
        document.width = gWidth;
        document.height = gHeight;
        document.planes = 3;
        document.pixels = page().rgb;
        std::string error;
        if (!pihost::WriteDocument(path, document, error)) {
            std::fprintf(stderr, "sarvel-bench: cannot write %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    if (!flatsPath.empty() || !blackPath.empty())
        return 0;
    if (isCheck)
        return Check();

    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    const int32_t cores = int32_t(std::max(1u, std::thread::hardware_concurrency()));
    const int32_t workers = WorkerCountFor(cores);
    std::printf("pages %d x %d, %d logical processors, %d workers\n", gWidth, gHeight, cores, workers);
    if (isCornersOnly) {
        RegisterCorners();
        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        SummariseCorners(reporter);
        return 0;
    }
    Register(&Flats, workers);
    Register(&MostlyBlack, workers);
    RegisterCorners();

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    Summarise(reporter, Flats(), workers);
    Summarise(reporter, MostlyBlack(), workers);
    SummariseCorners(reporter);

    // What a run holds beyond the host's buffers: the distance field (column heights and
    // key index) for the whole run, and per worker about 20 bytes a column (a row of
    // nearest columns, the row envelope, the column pass's two rows) and the offset table
    // of the built rings (440 entries, in the search and in the walk's copy).
    const DistanceField field(gWidth, gHeight,
                              SearchReach(CPixelDistance::kBuiltRings, kDefaultDepth));
    const double pixels = double(gWidth) * gHeight;
    const double perWorker = 20.0 * gWidth + 440 * (8 + 16);
    const double engine = double(field.Bytes()) + workers * perWorker;
    std::printf("\nmemory of a run at depth 256 beyond the host's buffers: %.1f MiB with %d "
                "worker(s), %.3f bytes a pixel (distance field %.1f MiB)\n",
                engine / (1 << 20), workers, engine / pixels, field.Bytes() / double(1 << 20));
    std::printf("peak resident of this program %.1f MiB (pages, copies and OpenCV's buffers "
                "included)\n", PeakResidentKiB() / 1024.0);
    return 0;
}
