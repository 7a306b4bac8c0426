// A deliberately plain model of Torvin's start step, for comparison with the real filter:
// every step written out the slow, obvious way, on an interleaved document, with the
// stand-in host's colour conversions. Test code only.
//
// It follows the engine's rules one by one: anti-alias clean-up, row-major scan, the
// paint colour from palette tries and the thread's random sequence, the span-stack fill
// step by step, the two size measures, flagging and the join seeds, and the
// nearest-colour join pass.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "colour/PixelDistance.h"
#include "host/ColourSpaces.h"
#include "host/Document.h"
#include "hostapi/PluginInterface.h"
#include "torvin/TorvinSettings.h"

namespace torvinoracle {

struct OracleRun {
    int16_t filterCase = 1;
    int16_t planesField = -1; // the host's `planes`; -1: the document's plane count
    int16_t outLayerPlanes = 0;
    // The host's cancel button, asked after each row's progress report; never when empty.
    std::function<bool(int32_t done, int32_t total)> abort;
};

struct OracleResult {
    int16_t result = 0;
    std::vector<std::pair<int32_t, int32_t>> progress; // (done, total) per report
    std::vector<uint32_t> joinSeeds;
};

// Keeps the document and settings by reference, so both must outlive the object; the run options
// are held by value. All working state (window, paint colour, area bounds, swatch cursor, random
// state, join seeds) lives in members, so one object serves one Start call: the seed list and the
// random state are never reset.
class TorvinOracle {
public:
    // Only stores its arguments; the channel count is worked out in Start, and until then it is
    // the default of 3.
    TorvinOracle(pihost::Document& document, const TorvinSettings& params, const OracleRun& run)
        : doc_(document), params_(params), run_(run)
    {
    }

    // The parameter check comes before anything touches the document, so a rejected run leaves
    // every byte as it was. After each row's fills a progress entry is recorded and then the abort
    // callback is asked. A cancel stops the scan, but the join pass below still runs over the
    // seeds gathered so far.
    OracleResult Start()
    {
        OracleResult out;
        // Channels: planes of the data, limited to 4, 3 when none.
        const int32_t planes = run_.planesField >= 0 ? run_.planesField : doc_.planes;
        // Filter cases above 2 take the channel count from outLayerPlanes and ignore the plane
        // count. For example, filterCase 3 with outLayerPlanes 3 uses 3 channels even when
        // planesField is 4.
        const int32_t planeCount = run_.filterCase > 2 ? run_.outLayerPlanes : planes;
        channelCount_ = planeCount == 0 ? 3 : std::min(planeCount, 4);
        // Tolerance may be 0..100 and both size limits 0..1000; any value beyond these rejects the
        // run before the window is built.
        if (params_.tolerance > 100 || params_.flagSize > 1000 || params_.joinSize > 1000) {
            out.result = filterBadParameters;
            return out;
        }
        // The window is built once here. CheckSmallArea overwrites it for each flag fill and then
        // rebuilds it from the same two settings.
        SetTargetWindow(params_.fillColor, params_.tolerance);
        const bool fixAntiAliasing = params_.paintGreyPixels != 0;
        // The palette is read only when random colours are off. A missing or unreadable file
        // leaves the swatch list empty, so every paint colour comes from the random sequence.
        if (params_.randomColors == 0)
            ReadPalette(params_.paletteFile);
        // The clean-up runs before the scan, so every window test below sees only its output.
        if (fixAntiAliasing)
            CleanUpAntiAliasing();

        int16_t result = noErr;
        const int32_t width = doc_.width, height = doc_.height;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // Pixels already filled carry a paint colour outside the window, so they fail
                // here. Each area is therefore seeded once, at its first pixel in row-major order.
                if (!InWindow(Pixel(x, y)))
                    continue;
                // A colour is drawn for every window pixel that starts an area. A seed that is
                // then skipped has still used up palette tries and random draws, which shifts
                // every later colour.
                ChoosePaintColor();
                // A paint colour inside the window could never end the fill: skip the seed.
                if (InWindow(paintColor_))
                    continue;
                // These statistics start from the seed alone, and TestAndPaint widens them while
                // the fill runs.
                areaPixelCount_ = 0;
                areaLeft_ = areaRight_ = x;
                areaTop_ = areaBottom_ = y;
                FloodFill(x, y);
                // Runs while the size statistics still describe this fill; its own flag fill would
                // overwrite them.
                CheckSmallArea(x, y);
            }
            // One entry per scanned row, so the last entry has done equal to total unless a cancel
            // came first.
            out.progress.emplace_back(y + 1, height);
            if (run_.abort && run_.abort(y + 1, height)) {
                result = userCanceledErr;
                break;
            }
        }
        // Runs even after a cancel, over the seeds of the rows already scanned.
        if (params_.joinAreas)
            JoinSmallAreas();
        out.result = result;
        out.joinSeeds = joinSeeds_;
        return out;
    }

private:
    // --- host services -------------------------------------------------------------
    int16_t ImageColorSpace() const
    {
        switch (doc_.imageMode) {
        case plugInModeGrayScale: return plugIncolorServicesGraySpace;
        case plugInModeRGBColor: return plugIncolorServicesRGBSpace;
        case plugInModeCMYKColor: return plugIncolorServicesCMYKSpace;
        case plugInModeHSBColor: return plugIncolorServicesHSBSpace;
        case plugInModeLabColor: return plugIncolorServicesLabSpace;
        default: return plugIncolorServicesRGBSpace;
        }
    }

    // Each converted component is cut to its low byte. On failure `out` is left untouched, and
    // SetTargetWindow relies on that.
    bool Convert(int16_t source, pihost::Components c, uint8_t out[4]) const
    {
        if (!pihost::ConvertColour(source, ImageColorSpace(), c))
            return false;
        for (int k = 0; k < 4; ++k)
            out[k] = uint8_t(c[size_t(k)] & 0xFF);
        return true;
    }

    // Keeps the high byte of each 16-bit channel. For example, red 0xE000 becomes 0xE0 = 224
    // before conversion.
    bool ConvertRGBColor(const RGBColor& colour, uint8_t out[4]) const
    {
        return Convert(plugIncolorServicesRGBSpace,
                       {int16_t(colour.red >> 8), int16_t(colour.green >> 8), int16_t(colour.blue >> 8), 0}, out);
    }

    // One raw palette entry: a space id and four 16-bit components, exactly as stored in the file.
    struct Swatch {
        uint16_t space;
        uint16_t c[4];
    };

    // The file holds big-endian 16-bit words: a version (only 0..2 are accepted), an entry count,
    // then 10 bytes per entry. A short read ends the loading and keeps the entries read so far. A
    // rejected version leaves the list empty.
    void ReadPalette(const char* path)
    {
        swatches_.clear();
        nextSwatch_ = 0;
        FILE* file = std::fopen(path, "rb");
        if (file == nullptr)
            return;
        auto word = [file](uint16_t& value) {
            unsigned char b[2];
            if (std::fread(b, 1, 2, file) != 2)
                return false;
            value = uint16_t(b[0] << 8 | b[1]);
            return true;
        };
        uint16_t version = 0, count = 0;
        if (word(version) && version <= 2 && word(count)) {
            for (uint32_t i = 0; i < count; ++i) {
                unsigned char b[10];
                if (std::fread(b, 1, 10, file) != 10)
                    break;
                Swatch s;
                s.space = uint16_t(b[0] << 8 | b[1]);
                for (int k = 0; k < 4; ++k)
                    s.c[k] = uint16_t(b[2 + 2 * k] << 8 | b[3 + 2 * k]);
                swatches_.push_back(s);
            }
        }
        std::fclose(file);
    }

    // Cycles through the entries and wraps to the first after the last. The list must not be
    // empty; ChoosePaintColor checks this before calling.
    Swatch NextSwatch()
    {
        if (nextSwatch_ >= swatches_.size())
            nextSwatch_ = 0;
        return swatches_[nextSwatch_++];
    }

    // Scales each supported space id to 8-bit components in a host space. Examples: hue 21840 /
    // 182 = 120; Lab L 7000 / 39 = 179; Lab a -3000 gives -30 + 128 = 98; grey 6000 / 39 = 153. An
    // unknown id returns false, which the caller counts as a failed try.
    bool ConvertSwatch(const Swatch& s, uint8_t out[4]) const
    {
        pihost::Components c{};
        int16_t space;
        switch (s.space) {
        case 0: space = 0; c = {int16_t(s.c[0] >> 8), int16_t(s.c[1] >> 8), int16_t(s.c[2] >> 8), 0}; break;
        case 1: space = 1; c = {int16_t(s.c[0] / 182), int16_t(s.c[1] >> 8), int16_t(s.c[2] >> 8), 0}; break;
        case 2:
            space = 2;
            c = {int16_t(s.c[0] >> 8), int16_t(s.c[1] >> 8), int16_t(s.c[2] >> 8), int16_t(s.c[3] >> 8)};
            break;
        case 7:
            space = 3;
            // The a and b words are read as signed, then offset by 128.
            c = {int16_t(s.c[0] / 39), int16_t(int16_t(s.c[1]) / 100 + 128), int16_t(int16_t(s.c[2]) / 100 + 128), 0};
            break;
        case 8: space = 4; c = {int16_t(s.c[0] / 39), 0, 0, 0}; break;
        default: return false;
        }
        return Convert(space, c, out);
    }

    // A linear congruential step. The result is bits 16..30 of the state, so it lies in 0..32767.
    // The state persists, so each draw shifts every later colour in the run.
    int32_t Draw()
    {
        randomState_ = randomState_ * 214013u + 2531011u;
        return int32_t((randomState_ >> 16) & 32767);
    }

    // --- pixels and window ---------------------------------------------------------
    uint8_t* Pixel(int32_t x, int32_t y) { return doc_.Pixel(x, y); }

    // Bounds are inclusive, and only the first channelCount_ channels are compared; later channels
    // never affect a match.
    bool InWindow(const uint8_t* c) const
    {
        for (int k = 0; k < channelCount_; ++k)
            if (c[k] < windowLow_[k] || c[k] > windowHigh_[k])
                return false;
        return true;
    }

    // Example with tolerance 12: a value of 250 gives the window 238..255, and a value of 5 gives
    // 0..17. Channels beyond channelCount_ keep the unwidened converted value.
    void SetTargetWindow(const RGBColor& colour, uint32_t t)
    {
        // Preloaded with the old low bounds, so a failed conversion centres the window on them.
        uint8_t converted[4] = {windowLow_[0], windowLow_[1], windowLow_[2], windowLow_[3]};
        ConvertRGBColor(colour, converted);
        for (int k = 0; k < 4; ++k)
            windowLow_[k] = converted[k];
        for (int k = 0; k < channelCount_; ++k) {
            const int v = converted[k];
            windowHigh_[k] = uint8_t(v < 255 - int(t) ? v + int(t) : 255);
            windowLow_[k] = uint8_t(v > int(t) ? v - int(t) : 0);
        }
    }

    // CMYK uses only the fourth plane (dark below 200). Other modes call a colour dark when every
    // channel is at most 90: (90, 90, 90) is dark, (91, 0, 0) is not.
    bool IsDark(const uint8_t* c) const
    {
        if (doc_.imageMode == plugInModeCMYKColor)
            return c[3] < 200;
        for (int k = 0; k < channelCount_; ++k)
            if (c[k] > 90)
                return false;
        return true;
    }

    bool IsAcceptablePaint(const uint8_t* c) const { return !InWindow(c) && !IsDark(c); }

    // A colour is acceptable when it is outside the window and not dark. Up to 10 palette tries
    // come first, and the random tries share the same counter, so there are at most 100 tries in
    // total. If none is accepted, paintColor_ keeps the last random colour; Start then skips the
    // seed only when that colour lies inside the window.
    void ChoosePaintColor()
    {
        int counter = 0;
        if (!swatches_.empty()) {
            while (counter < 10) {
                const Swatch s = NextSwatch();
                ++counter;
                uint8_t c[4];
                if (ConvertSwatch(s, c)) {
                    c[3] = 255;
                    if (IsAcceptablePaint(c)) {
                        std::copy(c, c + 4, paintColor_);
                        return;
                    }
                }
            }
        }
        // This draw only decides whether the first channel gets the 63 offset.
        int32_t prev = Draw() % 255;
        do {
            ++counter;
            for (int k = 0; k < 3; ++k) {
                // Each channel's range depends on the channel before it: 63..254 after a value
                // below 128, otherwise 0..191. Example: prev 40 and draw 100 give 163, so the next
                // channel is not offset.
                int32_t v = Draw() % 192;
                if (prev < 128)
                    v += 63;
                paintColor_[k] = uint8_t(v);
                prev = v;
            }
            paintColor_[3] = 255;
            if (IsAcceptablePaint(paintColor_))
                return;
        } while (counter < 100);
    }

    // --- fill ------------------------------------------------------------------------
    bool TestAndPaint(int32_t x, int32_t y)
    {
        if (x < 0 || y < 0 || x >= doc_.width || y >= doc_.height)
            return false;
        uint8_t* p = Pixel(x, y);
        if (!InWindow(p))
            return false;
        for (int k = 0; k < channelCount_; ++k)
            p[k] = paintColor_[k];
        // An else branch is enough: since left <= right, x cannot be both right of the box and
        // left of it.
        if (x > areaRight_)
            areaRight_ = x;
        else if (x < areaLeft_)
            areaLeft_ = x;
        if (y > areaBottom_)
            areaBottom_ = y;
        else if (y < areaTop_)
            areaTop_ = y;
        ++areaPixelCount_;
        return true;
    }

    // A painted run on one row, from left to right, plus the next column to test in the row above
    // and in the row below.
    struct Span {
        int32_t row, left, right, upCursor, downCursor;
    };

    // The pixel at (x, y) must already be painted. The run is grown both ways, and both cursors
    // start at its left end.
    Span MakeSpan(int32_t x, int32_t y)
    {
        Span s{y, x, x, 0, 0};
        while (TestAndPaint(s.left - 1, y))
            --s.left;
        while (TestAndPaint(s.right + 1, y))
            ++s.right;
        s.upCursor = s.downCursor = s.left;
        return s;
    }

    // Covers every pixel 4-connected to the seed through window pixels. It works depth-first: each
    // new child span is handled fully before its parent resumes.
    void FloodFill(int32_t x, int32_t y)
    {
        if (!TestAndPaint(x, y))
            return;
        std::vector<Span> stack;
        Span current = MakeSpan(x, y);
        for (;;) {
            bool madeChild = false;
            while (current.upCursor <= current.right) {
                if (TestAndPaint(current.upCursor, current.row - 1)) {
                    Span child = MakeSpan(current.upCursor, current.row - 1);
                    // The parent resumes at the child's right end, clipped to its own. That column
                    // is now painted, so the next test there fails and moves on.
                    current.upCursor = std::min(child.right, current.right);
                    // The parent is pushed with its advanced cursor, so popping it continues the
                    // scan where it stopped.
                    stack.push_back(current);
                    current = child;
                    madeChild = true;
                    break;
                }
                ++current.upCursor;
            }
            if (madeChild)
                continue;
            while (current.downCursor <= current.right) {
                if (TestAndPaint(current.downCursor, current.row + 1)) {
                    Span child = MakeSpan(current.downCursor, current.row + 1);
                    current.downCursor = std::min(child.right, current.right);
                    stack.push_back(current);
                    current = child;
                    madeChild = true;
                    break;
                }
                ++current.downCursor;
            }
            if (madeChild)
                continue;
            // The fill is complete once the current span has both rows scanned and no parent is
            // waiting.
            if (stack.empty())
                return;
            current = stack.back();
            stack.pop_back();
        }
    }

    // --- small areas -------------------------------------------------------------------
    bool IsSmall(uint32_t limit) const
    {
        if (params_.measureArea)
            return areaPixelCount_ <= limit;
        return uint32_t(areaRight_ - areaLeft_ + 1) <= limit && uint32_t(areaBottom_ - areaTop_ + 1) <= limit;
    }

    // When a fill is small enough for flagging or joining, its seed is recorded and the whole area
    // is refilled with the flag colour. Small areas meant only for joining are painted too,
    // because the join pass recognises them by that colour.
    void CheckSmallArea(int32_t x, int32_t y)
    {
        if (!params_.flagAreas && !params_.joinAreas)
            return;
        const bool isFlagged = params_.flagAreas && IsSmall(params_.flagSize);
        const bool isJoined = params_.joinAreas && IsSmall(params_.joinSize);
        if (isJoined)
            joinSeeds_.push_back(uint32_t(y) << 16 | uint32_t(x));
        if (!isFlagged && !isJoined)
            return;
        uint8_t areaColour[4];
        // Saved because paintColor_ is about to hold the flag colour, and the area colour becomes
        // the new window.
        std::copy(paintColor_, paintColor_ + 4, areaColour);
        ConvertRGBColor(params_.flagColor, paintColor_);
        // A flag colour inside the target window is unusable, like a dark one.
        if (!InWindow(paintColor_)) {
            // The window collapses to the area's exact colour on all four channels, so the refill
            // from the seed covers just this area.
            std::copy(areaColour, areaColour + 4, windowLow_);
            std::copy(areaColour, areaColour + 4, windowHigh_);
            if (IsAcceptablePaint(paintColor_))
                FloodFill(x, y);
        }
        // Needed before the scan goes on, because the scan's InWindow reads the same two arrays.
        SetTargetWindow(params_.fillColor, params_.tolerance);
    }

    // The window becomes the exact flag colour, so a fill from a seed repaints only an area still
    // in the flag colour. For each seed, offsets are taken in the order CPixelDistance yields them
    // until a usable colour is found.
    void JoinSmallAreas()
    {
        SetTargetWindow(params_.flagColor, 0);
        CPixelDistance distance;
        for (uint32_t seed : joinSeeds_) {
            const int32_t x = int32_t(seed & 0xFFFF), y = int32_t(seed >> 16);
            // These bounds keep x + dx and y + dy inside the image.
            distance.minDx = -x;
            distance.minDy = -y;
            distance.maxDx = doc_.width - 1 - x;
            distance.maxDy = doc_.height - 1 - y;
            int32_t dx = 0, dy = 0;
            bool found = distance.StartSearch(0, dx, dy);
            while (found) {
                const uint8_t* p = Pixel(x + dx, y + dy);
                bool allZero = true;
                for (int k = 0; k < channelCount_; ++k)
                    allZero = allZero && p[k] == 0;
                // All-zero pixels and flag-coloured pixels are never borrowed, so neither black
                // strokes nor other flagged areas lend their colour.
                if (!allZero && !InWindow(p)) {
                    for (int k = 0; k < channelCount_ && k < 4; ++k)
                        paintColor_[k] = p[k];
                    if (IsAcceptablePaint(paintColor_)) {
                        FloodFill(x, y);
                        // Stops at the first acceptable colour. A dark candidate is passed over
                        // and the search goes on.
                        break;
                    }
                }
                found = distance.NextOffset(dx, dy);
            }
        }
    }

    // --- clean-up ----------------------------------------------------------------------
    void CleanUpAntiAliasing()
    {
        for (int32_t y = 0; y < doc_.height; ++y)
            for (int32_t x = 0; x < doc_.width; ++x) {
                uint8_t* p = Pixel(x, y);
                if (doc_.imageMode == plugInModeRGBColor) {
                    int sum = 0;
                    for (int k = 0; k < channelCount_; ++k)
                        sum += p[k];
                    for (int k = 0; k < channelCount_; ++k)
                        p[k] = sum >= 384 ? 255 : 0;
                } else if (doc_.imageMode == plugInModeCMYKColor && channelCount_ == 4) {
                    // Without the black plane among the delivered ones there is nothing to
                    // decide on; the pass leaves such an image alone.
                    if (p[3] <= 128) {
                        for (int k = 0; k < channelCount_ - 1; ++k)
                            p[k] = 255;
                        p[channelCount_ - 1] = 0;
                    } else {
                        for (int k = 0; k < channelCount_; ++k)
                            p[k] = 255;
                    }
                }
            }
    }

    pihost::Document& doc_;
    const TorvinSettings& params_;
    OracleRun run_;
    // Number of leading channels that every comparison and every paint touches, 1..4.
    int channelCount_ = 3;
    // Inclusive per-channel bounds that decide which pixels a fill may take.
    uint8_t windowLow_[4] = {};
    uint8_t windowHigh_[4] = {};
    // Colour written by TestAndPaint; it holds the flag colour after a flag fill until the next
    // seed picks a new one.
    uint8_t paintColor_[4] = {};
    // Statistics for the current fill only, reset in Start for each seed.
    uint32_t areaPixelCount_ = 0;
    int32_t areaLeft_ = 0, areaTop_ = 0, areaRight_ = 0, areaBottom_ = 0;
    std::vector<Swatch> swatches_;
    // Position of the next palette entry; it carries over from one area to the next.
    size_t nextSwatch_ = 0;
    std::vector<uint32_t> joinSeeds_;
    uint32_t randomState_ = 1; // a thread that has never drawn
};

// Runs the model over `document` in place.
inline OracleResult RunTorvinOracle(pihost::Document& document, const TorvinSettings& params,
                                    const OracleRun& run = {})
{
    // Builds a temporary model and runs it once; the document is changed in place.
    return TorvinOracle(document, params, run).Start();
}

} // namespace torvinoracle
