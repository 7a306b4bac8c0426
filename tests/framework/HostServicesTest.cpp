// Host services seen from a filter: image requests and addressing in every buffer layout,
// the channel count, handle services with and without host procedures, colour requests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestFilter.h"
#include "framework/HandleServices.h"
#include "framework/PluginEntry.h"
#include "host/FilterRun.h"
#include "host/CurrentHost.h"
#include "host/HandleSuite.h"

namespace {

using pihost::BufferKind;
using pihost::Document;

// Fills width × height × planes bytes with i * 7 + 3 cut to a byte, so neighbouring bytes differ
// and any byte an inversion misses shows. Byte 37, for example, holds 262 - 256 = 6.
Document MakeDocument(int32_t width, int32_t height, int32_t planes, int16_t mode = plugInModeRGBColor)
{
    Document doc;
    doc.width = width;
    doc.height = height;
    doc.planes = planes;
    doc.imageMode = mode;
    doc.pixels.resize(size_t(width) * height * planes);
    for (size_t i = 0; i < doc.pixels.size(); ++i)
        doc.pixels[i] = uint8_t(i * 7 + 3);
    return doc;
}

// A start step that inverts the input into the output through the plain pixel views.
OSErr InvertStart(CPSFilter& f, int16_t selector)
{
    // Other selectors succeed without touching the image.
    if (selector != filterSelectorStart)
        return noErr;
    // A refused request ends the step with the host's error before anything is written.
    const OSErr err = f.RequestWholeImage(true, true);
    if (err != noErr)
        return err;
    const PixelView in = f.InputView();
    const PixelView out = f.OutputView();
    // Planes are reached as p * planeStep from Pixel(x, y), so this one loop serves each layout
    // the next test sets up.
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x)
            for (int32_t p = 0; p < out.planes; ++p)
                out.Pixel(x, y)[p * out.planeStep] = uint8_t(255 - in.Pixel(x, y)[p * in.planeStep]);
    f.ReleaseImage();
    return noErr;
}

TEST(HostServices, AddressingWorksInEveryBufferLayout)
{
    // Each case is one buffer layout the host hands over: rows padded by 5 bytes, separate planes,
    // or interleaved with the zero-steps option on. A 7 × 5 document must come back with every
    // byte inverted and no handle left over.
    struct Case {
        const char* name;
        BufferKind kind;
        int32_t padding;
        bool zeroSteps;
        int32_t planes;
    };
    const Case cases[] = {
        {"interleaved RGB", BufferKind::Interleaved, 0, false, 3},
        {"zero steps RGB", BufferKind::Interleaved, 0, true, 3},
        {"zero steps CMYK", BufferKind::Interleaved, 0, true, 4},
        {"padded rows", BufferKind::PaddedRows, 5, false, 3},
        {"planar CMYK", BufferKind::Planar, 0, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gScript is shared by every test, so each case starts from a fresh script.
        gScript = TestFilterScript{};
        gScript.onStep = InvertStart;
        Document doc = MakeDocument(7, 5, c.planes);
        const Document before = doc;
        pihost::RunOptions options;
        options.layout.kind = c.kind;
        options.layout.rowPadding = c.padding;
        options.layout.reportZeroSteps = c.zeroSteps;
        const pihost::RunResult run = pihost::RunFilter(PluginMain, doc, options);
        EXPECT_EQ(run.result, noErr);
        EXPECT_EQ(run.leakedHandles, 0u);
        for (size_t i = 0; i < doc.pixels.size(); ++i)
            ASSERT_EQ(doc.pixels[i], 255 - before.pixels[i]) << "byte " << i;
    }
}

TEST(HostServices, ChannelCountOfLayersComesFromOutLayerPlanes)
{
    gScript = TestFilterScript{};
    int16_t seen = 0;
    gScript.onStep = [&](CPSFilter& f, int16_t selector) {
        if (selector == filterSelectorStart)
            seen = f.ChannelCount();
        return InvertStart(f, selector);
    };
    // The document has five planes of CMYK data, but filter case 3 lets the layer's count of 4
    // decide over the record's 3. The expectation below reads the bytes five to a pixel, so index
    // i % 5 == 4 is the untouched fifth plane.
    Document doc = MakeDocument(3, 2, 5, plugInModeCMYKColor);
    const Document before = doc;
    pihost::RunOptions options;
    options.filterCase = 3;
    options.planesField = 3;
    options.outLayerPlanes = 4;
    EXPECT_EQ(pihost::RunFilter(PluginMain, doc, options).result, noErr);
    EXPECT_EQ(seen, 4);
    // Four planes requested and written; the fifth is left alone.
    for (size_t i = 0; i < doc.pixels.size(); ++i)
        EXPECT_EQ(doc.pixels[i], i % 5 == 4 ? before.pixels[i] : 255 - before.pixels[i]);
}

// Both filters take their plane count from here: a layer's count decides from filter case
// 3 on, and a layer that reports none falls back to the image's planes.
TEST(HostServices, ChannelCountByFilterCase)
{
    struct Case {
        const char* name;
        int16_t filterCase, planes, outLayerPlanes, expected;
    };
    // Before case 3 the record's plane count decides, even though the document has 4 planes and
    // the layer may claim another count. From case 3 on the layer's count decides. Only a count of
    // 0 falls back to the record's 3; -3 comes back as it stands.
    const Case cases[] = {
        {"image, layer count ignored", 1, 3, 4, 3},
        {"case 2, layer count ignored", 2, 4, 0, 4},
        {"layer", 3, 3, 4, 4},
        {"layer without a count", 4, 3, 0, 3},
        {"layer with a negative count", 4, 3, -3, -3},
        {"image without planes", 1, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gScript = TestFilterScript{};
        // 99 is no valid answer, so a run that never reached start fails the comparison.
        int16_t seen = 99;
        gScript.onStep = [&](CPSFilter& f, int16_t selector) {
            if (selector == filterSelectorStart)
                seen = f.ChannelCount();
            return noErr;
        };
        Document doc = MakeDocument(2, 2, 4);
        pihost::RunOptions options;
        options.filterCase = c.filterCase;
        options.planesField = c.planes;
        options.outLayerPlanes = c.outLayerPlanes;
        EXPECT_EQ(pihost::RunFilter(PluginMain, doc, options).result, noErr);
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(HostServices, MissingAdvanceStateIsBadParameters)
{
    gScript = TestFilterScript{};
    gScript.onStep = InvertStart;
    Document doc = MakeDocument(2, 2, 3);
    const Document before = doc;
    pihost::RunOptions options;
    // Without the host's advance-state procedure the whole-image request fails. The step's error
    // becomes the run's result, and the document stays as it was.
    options.offersAdvanceState = false;
    const pihost::RunResult run = pihost::RunFilter(PluginMain, doc, options);
    EXPECT_EQ(run.result, filterBadParameters);
    EXPECT_EQ(doc.pixels, before.pixels);
    // A failed start step ends the run without finish.
    ASSERT_FALSE(run.steps.empty());
    EXPECT_EQ(run.steps.back().selector, filterSelectorStart);
}

TEST(HostServices, ImageColorSpaceFollowsTheMode)
{
    // Grey, RGB, CMYK, HSB and Lab map to their own spaces; HSL, multichannel and bitmap images
    // fall back to RGB.
    const std::pair<int16_t, int16_t> table[] = {
        {plugInModeGrayScale, plugIncolorServicesGraySpace}, {plugInModeRGBColor, plugIncolorServicesRGBSpace},
        {plugInModeCMYKColor, plugIncolorServicesCMYKSpace}, {plugInModeHSBColor, plugIncolorServicesHSBSpace},
        {plugInModeLabColor, plugIncolorServicesLabSpace},   {plugInModeHSLColor, plugIncolorServicesRGBSpace},
        {plugInModeMultichannel, plugIncolorServicesRGBSpace}, {plugInModeBitmap, plugIncolorServicesRGBSpace},
    };
    // The filter reads imageMode straight from this record, so no run is needed.
    FilterRecord record{};
    TestFilter filter;
    filter.filterRecord = &record;
    for (auto [mode, space] : table) {
        record.imageMode = mode;
        EXPECT_EQ(filter.ImageColorSpace(), space) << "mode " << mode;
    }
}

TEST(HostServices, HandlesUseHostProceduresOnlyWhenComplete)
{
    pihost::HandleSuite suite;
    // The suite stays the current host for the rest of the test.
    pihost::ScopedCurrentHost host(&suite, nullptr);
    HandleProcs complete = *suite.Procs();
    // Three copies of the complete table are each spoiled in one way: a later version, only seven
    // procedures, or no set-size procedure. Each of them, like having no table at all, sends the
    // module to handles of its own.
    HandleProcs newer = complete;
    newer.handleProcsVersion = 2;
    HandleProcs short7 = complete;
    short7.numHandleProcs = 7;
    HandleProcs noSetSize = complete;
    noSetSize.setSizeProc = nullptr;

    struct Case {
        const char* name;
        const HandleProcs* procs;
        bool usesHost;
    };
    const Case cases[] = {
        {"complete", &complete, true}, {"absent", nullptr, false}, {"newer version", &newer, false},
        {"seven procedures", &short7, false}, {"no set-size", &noSetSize, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HostHandlesAvailable(c.procs), c.usesHost);
        Handle h = NewHostHandle(c.procs, 12);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(suite.Owns(h), c.usesHost);
        EXPECT_EQ(GetHostHandleSize(c.procs, h), 12);
        Ptr data = LockHostHandle(c.procs, h);
        ASSERT_NE(data, nullptr);
        // Copies 12 bytes: the 11 letters and the terminating NUL.
        std::memcpy(data, "hello world", 12);
        EXPECT_STREQ(*h, "hello world"); // either kind dereferences to its data
        UnlockHostHandle(c.procs, h);
        DisposeHostHandle(c.procs, h);
        // Disposing returns a host handle to the suite, so nothing stays live between cases.
        EXPECT_EQ(suite.LiveCount(), 0u);
    }
}

// A set-size procedure that refuses, as a host out of memory does.
OSErr RefusingSetSize(Handle, int32_t) { return memFullErr; }

// The parameter block routine both filters store through: it makes or resizes the handle,
// writes only into a block large enough, and hands back the host's first error.
TEST(HostServices, ParamBlocksGoIntoAHandleOfTheirSize)
{
    pihost::HandleSuite suite;
    pihost::ScopedCurrentHost host(&suite, nullptr);
    HandleProcs refusing = *suite.Procs();
    // The complete table, with only set-size swapped for the refusing one.
    refusing.setSizeProc = RefusingSetSize;
    // Sizes answer 0 and a size change does nothing: the size the module asked for counts.
    const HandleProcs* forgetful = suite.ForgetfulProcs();
    // A refused resize is reported, yet a block already 20 bytes long is still written. A 3-byte
    // handle of the module's own is not resized and answers memFullErr. A forgetful host's
    // existing handle, short or long, gives way to a new 12-byte one.
    struct Case {
        const char* name;
        const HandleProcs* procs;
        int32_t existingSize; // -1: no handle yet
        OSErr result;
        int32_t finalSize;
        bool isWritten;
        bool isReplaced = false; // the host's handle gave way to a new one of the host's
    } cases[] = {
        {"made when missing", suite.Procs(), -1, noErr, 12, true},
        {"resized", suite.Procs(), 3, noErr, 12, true},
        {"refused resize of a short handle", &refusing, 3, memFullErr, 3, false},
        {"refused resize of a long handle", &refusing, 20, memFullErr, 20, true},
        {"the module's own handle, long", nullptr, 20, noErr, 20, true},
        {"the module's own handle, short", nullptr, 3, memFullErr, 3, false},
        {"forgetful host, made when missing", forgetful, -1, noErr, 12, true},
        {"forgetful host, a short handle of its own", forgetful, 3, noErr, 12, true, true},
        {"forgetful host, a long handle of its own", forgetful, 20, noErr, 12, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterRecord record{};
        // An existing handle is the host's own, made before the run.
        if (c.existingSize >= 0)
            record.parameters = c.procs != nullptr ? suite.New(c.existingSize) : NewHostHandle(nullptr, c.existingSize);
        const Handle existing = record.parameters;
        int writes = 0;
        // The writer touches byte 11, the last of the 12, and counts its calls so that a skipped
        // write shows.
        const OSErr result = StoreParamBlock(&record, c.procs, 12, [&writes](uint8_t* block) {
            ++writes;
            block[11] = 'x';
        });
        EXPECT_EQ(result, c.result);
        const Handle parameters = record.parameters;
        ASSERT_NE(parameters, nullptr);
        // A new handle is expected exactly when none existed or when the host's handle was
        // replaced.
        EXPECT_EQ(parameters != existing, c.isReplaced || existing == nullptr);
        if (c.isReplaced) {
            // A replaced handle has been given back to the suite.
            EXPECT_FALSE(suite.Owns(existing));
        }
        EXPECT_EQ(GetHostHandleSize(c.procs, parameters), c.finalSize);
        EXPECT_EQ(writes, c.isWritten ? 1 : 0);
        if (c.isWritten) {
            EXPECT_EQ(LockHostHandle(c.procs, parameters)[11], 'x');
            UnlockHostHandle(c.procs, parameters);
        }
        DisposeHostHandle(c.procs, parameters);
        // Clears the sizes remembered for the forgetful host, so they cannot answer for the next
        // case's handles.
        ForgetRequestedSizes();
    }
    // Every handle made in the cases, replaced ones included, has been disposed.
    EXPECT_EQ(suite.LiveCount(), 0u);
}

// A colour-services procedure that records the request and answers as told.
ColorServicesInfo gLastRequest;
OSErr gAnswer = noErr;
int16_t gReply[4] = {0, 0, 0, 0};
OSErr RecordingColorServices(ColorServicesInfo* info)
{
    gLastRequest = *info;
    // On a failure the components are left as they were sent.
    if (gAnswer == noErr)
        std::memcpy(info->colorComponents, gReply, sizeof gReply);
    return gAnswer;
}

TEST(HostServices, ColourRequestsFillTheRecordAndKeepTheColourOnFailure)
{
    FilterRecord record{};
    record.colorServices = RecordingColorServices;
    TestFilter filter;
    filter.filterRecord = &record;

    record.imageMode = plugInModeRGBColor;
    gAnswer = noErr;
    // 0x1FF and 0x280 must come out as 0xFF and 0x80.
    const int16_t reply[4] = {0x1FF, 0x280, 3, 4}; // only the low bytes count
    std::memcpy(gReply, reply, sizeof reply);
    uint8_t colour[4] = {9, 9, 9, 9};
    // Each 16-bit channel keeps its high byte: 65535 becomes 255, 32768 becomes 128 and 0 stays 0,
    // as the request's components show.
    ASSERT_TRUE(filter.ConvertRGBColor(RGBColor{65535, 32768, 0}, colour));
    EXPECT_EQ(gLastRequest.infoSize, 56);
    EXPECT_EQ(gLastRequest.selector, plugIncolorServicesConvertColor);
    EXPECT_EQ(gLastRequest.sourceSpace, plugIncolorServicesRGBSpace);
    EXPECT_EQ(gLastRequest.resultSpace, plugIncolorServicesRGBSpace);
    EXPECT_EQ(gLastRequest.colorComponents[0], 255);
    EXPECT_EQ(gLastRequest.colorComponents[1], 128);
    EXPECT_EQ(gLastRequest.colorComponents[2], 0);
    EXPECT_EQ(gLastRequest.colorComponents[3], 0);
    EXPECT_EQ(colour[0], 0xFF);
    EXPECT_EQ(colour[1], 0x80);
    EXPECT_EQ(colour[2], 3);
    EXPECT_EQ(colour[3], 4);

    // Background in RGB from a CMYK image.
    record.imageMode = plugInModeCMYKColor;
    ASSERT_TRUE(filter.GetBackgroundColor(colour, true));
    EXPECT_EQ(gLastRequest.selector, plugIncolorServicesGetSpecialColor);
    EXPECT_EQ(gLastRequest.resultSpace, plugIncolorServicesRGBSpace);
    EXPECT_EQ(gLastRequest.selectorParameter.specialColorID, plugIncolorServicesBackgroundColor);
    ASSERT_TRUE(filter.GetForegroundColor(colour, false));
    EXPECT_EQ(gLastRequest.resultSpace, plugIncolorServicesCMYKSpace);
    EXPECT_EQ(gLastRequest.selectorParameter.specialColorID, plugIncolorServicesForegroundColor);

    // A cancelled picker leaves the colour as it was.
    gAnswer = userCanceledErr;
    uint8_t picked[4] = {10, 20, 30, 40};
    EXPECT_FALSE(filter.PickColor(picked, true));
    EXPECT_EQ(gLastRequest.selector, plugIncolorServicesChooseColor);
    // No prompt is passed; the request carries the current colour, hence 30 in the third
    // component.
    EXPECT_EQ(gLastRequest.selectorParameter.pickerPrompt, nullptr);
    EXPECT_EQ(gLastRequest.colorComponents[2], 30);
    EXPECT_EQ(picked[0], 10);
    EXPECT_EQ(picked[3], 40);
    // A failed conversion keeps the colour too.
    EXPECT_FALSE(filter.ConvertRGBColor(RGBColor{1, 2, 3}, picked));
    EXPECT_EQ(picked[1], 20);

    record.colorServices = nullptr;
    // Without colour services the special colours cannot be fetched at all.
    EXPECT_FALSE(filter.GetBackgroundColor(picked, true));
}

// Without a conversion from the host, an RGB colour still goes into an RGB image as it is;
// any other colour space, or image mode, is a failed conversion.
TEST(HostServices, RgbIntoRgbNeedsNoConversion)
{
    FilterRecord record{};
    TestFilter filter;
    filter.filterRecord = &record;
    for (const bool hasColourServices : {false, true}) {
        SCOPED_TRACE(hasColourServices);
        // The procedure answers errPlugInHostInsufficient, so the results must be the same with or
        // without it.
        record.colorServices = hasColourServices ? RecordingColorServices : nullptr;
        gAnswer = errPlugInHostInsufficient;
        record.imageMode = plugInModeRGBColor;
        uint8_t colour[4] = {9, 9, 9, 9};
        // Each 16-bit channel keeps its high byte (0xFF00 becomes 0xFF, 0x80FF becomes 0x80,
        // 0x0100 becomes 1), and the fourth byte is 0.
        ASSERT_TRUE(filter.ConvertRGBColor(RGBColor{0xFF00, 0x80FF, 0x0100}, colour));
        EXPECT_EQ(std::vector<int>(colour, colour + 4), (std::vector<int>{0xFF, 0x80, 1, 0}));
        const int16_t rgb[4] = {12, 300, -4, 77};
        ASSERT_TRUE(filter.ConvertColor(plugIncolorServicesRGBSpace, rgb, colour));
        // Components are clamped to 0..255 (300 becomes 255, -4 becomes 0), and only three are
        // taken, so 77 becomes 0.
        EXPECT_EQ(std::vector<int>(colour, colour + 4), (std::vector<int>{12, 255, 0, 0}));
        uint8_t kept[4] = {1, 2, 3, 4};
        const int16_t hsb[4] = {120, 200, 200, 0};
        // HSB into RGB still needs the host, and so fails.
        EXPECT_FALSE(filter.ConvertColor(plugIncolorServicesHSBSpace, hsb, kept));
        record.imageMode = plugInModeCMYKColor;
        EXPECT_FALSE(filter.ConvertRGBColor(RGBColor{1, 2, 3}, kept));
        // In a CMYK image even RGB needs the host, so both conversions fail and `kept` is
        // untouched.
        EXPECT_FALSE(filter.ConvertColor(plugIncolorServicesRGBSpace, rgb, kept));
        EXPECT_EQ(std::vector<int>(kept, kept + 4), (std::vector<int>{1, 2, 3, 4}));
    }
    // Later tests share gAnswer, so it goes back to success.
    gAnswer = noErr;
}

} // namespace
