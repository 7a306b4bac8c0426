// CSarvelFilter through the host: where the settings of a run come from, the parameter
// block, scripting keys, refused runs, and progress and abort on one thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SarvelHostRun.h"
#include "framework/PluginEntry.h"
#include "tests/ConfigFolder.h"
#include "tests/SettingsTableCheck.h"

using namespace sarveltest;

namespace sarveltest {
FilterSetup gSetup;
} // namespace sarveltest

// The framework calls this to create the filter for each run, so every run gets a FaultySarvel
// with the worker count set in gSetup, and its progress report throws std::bad_alloc on call
// number gSetup.failingProgressCall. With std::nothrow, a failed allocation hands nullptr back to
// the caller instead of throwing.
CPSFilter* NewFilterObject()
{
    auto* filter = new (std::nothrow) FaultySarvel;
    if (filter != nullptr)
        filter->forcedWorkerCount = gSetup.workers;
    return filter;
}

namespace {

class SarvelRun : public ::testing::Test {
protected:
    // gSetup is global and NewFilterObject reads it, so it is reset here; otherwise a previous
    // test's worker count or failing progress call would carry into this test's runs.
    void SetUp() override { gSetup = FilterSetup{}; }

    pihost::RunResult Run(pihost::Document& document, const pihost::RunOptions& options)
    {
        // Each run goes through PluginMain and the host, so the selector steps, handles and
        // callbacks are exercised as a real host would drive them.
        return pihost::RunFilter(PluginMain, document, options);
    }

    ScopedConfigFolder config;
};

// Black lines between areas; every band has something to paint.
Image LinePage(int32_t width, int32_t height)
{
    // The whole page starts as 'R', the right half becomes 'B', and then column width / 2 is
    // overwritten with '#'. For width 9, columns 0..3 are 'R', column 4 is '#' and columns 5..8
    // are 'B'.
    std::vector<std::string> rows(size_t(height), std::string(size_t(width), 'R'));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = width / 2; x < width; ++x)
            rows[y][x] = 'B';
    for (int32_t y = 0; y < height; ++y)
        rows[y][width / 2] = '#';
    return FromText(rows);
}

TEST(SarvelParamsBlock, Layout)
{
    // The defaults that a block of a fresh run must carry: depth 256 and remainder 'B'.
    SarvelSettings params;
    EXPECT_EQ(params.maxDepth, 256);
    EXPECT_EQ(params.paintRemainder, 'B');
    uint8_t block[kSarvelBlockSize];
    // The block is pre-filled with 0xEE so that bytes WriteBlock leaves alone stay visible: bytes
    // 6, 7 and 11 in the expected layout.
    std::memset(block, 0xEE, sizeof block);
    WriteBlock(params, block);
    // Layout: the signature in bytes 0..3, version 1 low byte first in bytes 4..5, depth 256 low
    // byte first as 0x00, 0x01 in bytes 8..9, and the remainder character in byte 10.
    const uint8_t expected[kSarvelBlockSize] = {'l', 'V', 'r', 'S', 1, 0, 0xEE, 0xEE,
                                                0x00, 0x01, 'B', 0xEE};
    EXPECT_EQ(0, std::memcmp(block, expected, sizeof block));
}

TEST(SarvelParamsBlock, TheTableDescribesEachFieldOnce) { ExpectConsistentTable(SarvelSettings::Codec()); }

TEST(SarvelParamsBlock, Reading)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool isValid;
        int16_t maxDepth;
        char paintRemainder;
    };
    const Case cases[] = {
        {"valid, unused bytes ignored", {'l', 'V', 'r', 'S', 1, 0, 9, 9, 5, 0, 'W', 9}, true, 5, 'W'},
        {"version 2 falls back to the defaults", {'l', 'V', 'r', 'S', 2, 0, 0, 0, 5, 0, 'W', 0}, false, 256, 'B'},
        {"another signature", {'l', 'V', 'n', 'T', 1, 0, 0, 0, 5, 0, 'W', 0}, false, 256, 'B'},
        {"short block", {'l', 'V', 'r', 'S', 1, 0, 0, 0, 5, 0, 'W'}, false, 256, 'B'},
        {"depth 4464 of a scripted 70000", {'l', 'V', 'r', 'S', 1, 0, 0, 0, 0x70, 0x11, 'B', 0}, true, 4464, 'B'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SarvelSettings params;
        // The depth is set to 77 beforehand, so the invalid cases expecting 256 prove that a
        // refused block resets to the defaults rather than leaving the settings as they were.
        params.maxDepth = 77;
        EXPECT_EQ(ReadBlock(c.bytes.data(), c.bytes.size(), params), c.isValid);
        EXPECT_EQ(params.maxDepth, c.maxDepth);
        EXPECT_EQ(params.paintRemainder, c.paintRemainder);
    }
}

TEST_F(SarvelRun, ParametersStepStoresTheBlockTheStartStepUses)
{
    const Image page = LinePage(9, 5);
    pihost::Document document = DocumentOf(page);
    std::vector<char> block;
    pihost::RunOptions options;
    // Only the parameters step is asked for, with no descriptor services. The stored block must
    // then be the defaults, and the start step must have painted with depth 256 and a black
    // remainder.
    options.wantsParameters = true;
    options.parameterBlock = &block;
    options.offersDescriptors = false;
    const pihost::RunResult run = Run(document, options);
    EXPECT_EQ(run.result, noErr);
    // Every handle the filter allocated during the run must have been released.
    EXPECT_EQ(run.leakedHandles, 0u);
    EXPECT_EQ(block, BlockOf(256, 'B'));
    EXPECT_EQ(ToText(ImageOf(document)), ToText(Spread(page, 256, false)));
}

// Without scripting values the block must supply the settings; a run that cannot use it
// refuses before the image is touched.
TEST_F(SarvelRun, RefusedRunsLeaveTheImageAlone)
{
    struct Case {
        const char* name;
        std::vector<char> block;
        int16_t planesField = -1;
        int16_t filterCase = 1;
        int16_t outLayerPlanes = 0;
        bool isCmyk = false;
        bool offersAdvanceState = true;
        int16_t playInfo = -1; // -1: the host offers no descriptor services
    };
    const std::vector<char> valid = BlockOf(256, 'W');
    // Each case must give filterBadParameters, an unchanged image and no progress calls. The
    // fields left at their defaults describe an RGB run whose only defect is the one named.
    const Case cases[] = {
        {"no block", {}},
        {"block of version 2", BlockOf(256, 'W', 2)},
        {"block of another filter", [] { auto b = BlockOf(256, 'W'); b[2] = 'x'; return b; }()},
        {"plane count 0", valid, 0},
        {"layer without a plane count", valid, 0, 4, 0},
        {"CMYK with three planes", valid, 3, 1, 0, true},
        {"no advanceState", valid, -1, 1, 0, false, false},
        {"dialog wanted, no block", {}, -1, 1, 0, false, true, plugInDialogDisplay},
        {"dialog wanted, block of version 2", BlockOf(5, 'W', 2), -1, 1, 0, false, true,
         plugInDialogDisplay},
        {"played back, plane count 0", {}, 0, 1, 0, false, true, plugInDialogDontDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image page = LinePage(9, 5);
        if (c.isCmyk)
            page = Blank(9, 5, 4, 0);
        pihost::Document document = DocumentOf(page, c.isCmyk);
        std::vector<char> block = c.block;
        pihost::RunOptions options;
        options.parameterBlock = &block;
        options.planesField = c.planesField;
        options.filterCase = c.filterCase;
        options.outLayerPlanes = c.outLayerPlanes;
        options.offersAdvanceState = c.offersAdvanceState;
        // Descriptor services are offered only when a playInfo is given, which is true only for
        // the last three cases.
        options.offersDescriptors = c.playInfo >= 0;
        options.playInfo = c.playInfo;
        // Progress is counted to show the refusal comes before any band is painted.
        int progressCalls = 0;
        options.progress = [&](int32_t, int32_t) { ++progressCalls; };
        EXPECT_EQ(Run(document, options).result, filterBadParameters);
        EXPECT_EQ(ImageOf(document), page);
        EXPECT_EQ(progressCalls, 0);
    }
}

TEST_F(SarvelRun, BlockSettingsDecideTheRemainder)
{
    Image page = Blank(30, 30, 3, 0);
    // Only column 0 is non-black. Every other pixel has to borrow its colour from the left or fall
    // back to the remainder setting.
    for (int32_t y = 0; y < 30; ++y)
        for (int k = 0; k < 3; ++k)
            page.At(0, y)[k] = 200; // one light column on the left
    for (const char remainder : {'W', 'B'}) {
        SCOPED_TRACE(remainder);
        pihost::Document document = DocumentOf(page);
        // A depth of 5 comes from the block, because descriptors are not offered and the block is
        // the only source of settings.
        std::vector<char> block = BlockOf(5, remainder);
        pihost::RunOptions options;
        options.parameterBlock = &block;
        options.offersDescriptors = false;
        ASSERT_EQ(Run(document, options).result, noErr);
        const Image result = ImageOf(document);
        // Columns 1 to 10 lie within the ten rings; column 11 on is beyond.
        EXPECT_EQ(result.At(10, 15)[0], 200);
        // Beyond the reach of the search, a 'W' remainder paints 255, while 'B' leaves the pixel
        // at its black 0.
        EXPECT_EQ(result.At(11, 15)[0], remainder == 'W' ? 255 : 0);
        EXPECT_EQ(block, BlockOf(5, remainder)); // the start step leaves the block as it was
    }
}

// Layers: the layer's plane count decides, and the plane count falls back to `planes`.
TEST_F(SarvelRun, PlaneCountOfLayers)
{
    const Image page = LinePage(9, 4);
    // A layer plane count of 3 is used directly; 0 makes the filter fall back to planes. Both
    // cases must paint exactly as a plain run does.
    for (const int16_t outLayerPlanes : {int16_t(3), int16_t(0)}) {
        SCOPED_TRACE(outLayerPlanes);
        pihost::Document document = DocumentOf(page);
        std::vector<char> block = BlockOf(256, 'B');
        pihost::RunOptions options;
        options.parameterBlock = &block;
        options.offersDescriptors = false;
        // Filter case 4 is the layer case this test exercises.
        options.filterCase = 4;
        options.outLayerPlanes = outLayerPlanes;
        ASSERT_EQ(Run(document, options).result, noErr);
        EXPECT_EQ(ToText(ImageOf(document)), ToText(Spread(page, 256, false)));
    }
}

// Progress after every band, then the abort check: an abort at the second check leaves the
// first two bands painted and the rest as delivered, and the run answers that it was
// cancelled, so the host does not keep the half-painted image.
TEST_F(SarvelRun, AbortAfterTheSecondBand)
{
    // 130 rows in bands of 42 end at rows 42, 84, 126 and 130, giving four bands.
    const Image page = LinePage(12, 130);
    pihost::Document document = DocumentOf(page);
    std::vector<char> block = BlockOf(256, 'B');
    pihost::RunOptions options;
    options.parameterBlock = &block;
    options.offersDescriptors = false;
    std::vector<std::pair<int32_t, int32_t>> progress;
    int abortChecks = 0;
    options.progress = [&](int32_t done, int32_t total) { progress.emplace_back(done, total); };
    // The abort check comes after each band's progress report. Answering true on the second check
    // stops the run after rows 0..83.
    options.abort = [&] { return ++abortChecks == 2; };
    EXPECT_EQ(Run(document, options).result, userCanceledErr);

    const std::vector<std::pair<int32_t, int32_t>> expectedProgress = {{42, 130}, {84, 130}};
    EXPECT_EQ(progress, expectedProgress);
    const Image painted = Spread(page, 256, false);
    const Image result = ImageOf(document);
    for (int32_t y = 0; y < page.height; ++y) {
        // For example, row 83 must match the fully painted page, while row 84 must still hold the
        // page as delivered.
        const Image& expected = y < 84 ? painted : page;
        // 12 * 3 is one row of twelve pixels with three planes, compared directly against the
        // expected image's row.
        EXPECT_TRUE(std::equal(result.At(0, y), result.At(0, y) + 12 * 3, expected.At(0, y)))
            << "row " << y;
    }
}

TEST_F(SarvelRun, CompleteRunReportsEveryBand)
{
    const Image page = LinePage(5, 100);
    pihost::Document document = DocumentOf(page);
    std::vector<char> block = BlockOf(256, 'B');
    pihost::RunOptions options;
    options.parameterBlock = &block;
    options.offersDescriptors = false;
    std::vector<int32_t> done;
    options.progress = [&](int32_t rows, int32_t total) {
        done.push_back(rows);
        EXPECT_EQ(total, 100);
    };
    EXPECT_EQ(Run(document, options).result, noErr);
    // For 100 rows the band ends are 42 and 84, and then 100 for the last band of 16 rows. Every
    // report carries the total of 100.
    EXPECT_EQ(done, (std::vector<int32_t>{42, 84, 100}));
}

// A played-back descriptor: its keys stand over the loaded settings, the block is not
// needed, and the settings used are handed back white first, depth second.
TEST_F(SarvelRun, PlayedBackSettings)
{
    struct Case {
        const char* name;
        std::vector<pihost::DescriptorItem> items;
        int16_t expectedDepth;
        bool expectedWhite;
    };
    // These are the two scripting keys: depth as an integer and white remainder as a flag.
    const uint32_t depthKey = hostapi::FourCC("MxLv"), whiteKey = hostapi::FourCC("SkCo");
    const Case cases[] = {
        {"nothing played back: the defaults", {}, 256, false},
        {"depth 5 and white", {pihost::DescriptorItem::Integer(depthKey, 5),
                               pihost::DescriptorItem::Flag(whiteKey, true)}, 5, true},
        {"depth 70000 keeps its low 16 bits", {pihost::DescriptorItem::Integer(depthKey, 70000)},
         4464, false},
        {"white false", {pihost::DescriptorItem::Flag(whiteKey, false)}, 256, false},
    };
    // Only plane 0 of column 0 is set. At 200 it exceeds the black threshold, so that column is
    // the source for every other pixel.
    Image page = Blank(30, 30, 3, 0);
    for (int32_t y = 0; y < 30; ++y)
        page.At(0, y)[0] = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pihost::Document document = DocumentOf(page);
        pihost::Descriptor descriptor;
        descriptor.items = c.items;
        pihost::RunOptions options;
        // No parameter block is given, so the played-back descriptor (or the defaults when it is
        // empty) must supply the settings.
        options.descriptor = &descriptor;
        const pihost::RunResult run = Run(document, options);
        ASSERT_EQ(run.result, noErr);
        ASSERT_TRUE(run.hasRecorded);
        ASSERT_EQ(run.recorded.items.size(), 2u);
        EXPECT_EQ(run.recorded.items[0].key, whiteKey);
        EXPECT_EQ(run.recorded.items[0].boolean, c.expectedWhite);
        EXPECT_EQ(run.recorded.items[1].key, depthKey);
        EXPECT_EQ(run.recorded.items[1].integer, c.expectedDepth);
        // Every descriptor the filter opened must have been closed again.
        EXPECT_EQ(run.openDescriptorTokens, 0u);
        // The expected depth is cast to uint16_t, so the 70000 case compares against a spread of
        // depth 4464 (70000 - 65536).
        EXPECT_EQ(ImageOf(document), Spread(page, uint16_t(c.expectedDepth), c.expectedWhite));
    }
}

// ---- Scripting -------------------------------------------------------------------------

// A descriptor host in miniature: plays back a list of keys and records what is put.
struct ScriptedKey {
    // value carries both integers and booleans. Booleans are stored as 0 or 1.
    DescriptorKeyID key;
    DescriptorTypeID type;
    int32_t value;
};

struct FakeDescriptors {
    std::vector<ScriptedKey> playback;
    // next is the playback cursor. GetKey advances it, and the value getters read the key just
    // before it.
    size_t next = 0;
    std::vector<ScriptedKey> recorded;
    // readers counts how many times a read descriptor was opened. It lets a test prove none was
    // opened.
    int readers = 0;
};
// The procedures receive only an opaque descriptor handle, so their state has to live in a global
// that each fixture SetUp resets.
FakeDescriptors gDescriptors;

// Only the addresses of these tokens are used, as non-null handles. Their contents are never read.
int gReaderToken, gWriterToken;
PIReadDescriptor OpenRead(PIDescriptorHandle, DescriptorKeyID*)
{
    ++gDescriptors.readers;
    // Rewinding on open makes each read start at the first played-back key.
    gDescriptors.next = 0;
    return reinterpret_cast<PIReadDescriptor>(&gReaderToken);
}
OSErr CloseRead(PIReadDescriptor) { return noErr; }
Boolean GetKey(PIReadDescriptor, DescriptorKeyID* key, DescriptorTypeID* type, int32_t* flags)
{
    // Returning 0 once the playback list is used up ends the filter's key loop.
    if (gDescriptors.next >= gDescriptors.playback.size())
        return 0;
    *key = gDescriptors.playback[gDescriptors.next].key;
    *type = gDescriptors.playback[gDescriptors.next].type;
    *flags = 0;
    ++gDescriptors.next;
    return 1;
}
// A value of another type than asked for is refused, as a host's descriptor does.
constexpr OSErr kWrongTypeErr = -1703;
OSErr GetInteger(PIReadDescriptor, int32_t* value)
{
    // GetKey must have returned a key first; the value asked for belongs to the key at next - 1.
    const ScriptedKey& key = gDescriptors.playback[gDescriptors.next - 1];
    // Asking for an integer from a key recorded with another type fails with kWrongTypeErr, and
    // the value is left untouched.
    if (key.type != typeInteger)
        return kWrongTypeErr;
    *value = key.value;
    return noErr;
}
OSErr GetBoolean(PIReadDescriptor, Boolean* value)
{
    const ScriptedKey& key = gDescriptors.playback[gDescriptors.next - 1];
    // The same type check applies to booleans. A depth key given as a boolean is refused here.
    if (key.type != typeBoolean)
        return kWrongTypeErr;
    *value = Boolean(key.value);
    return noErr;
}
PIWriteDescriptor OpenWrite() { return reinterpret_cast<PIWriteDescriptor>(&gWriterToken); }
OSErr CloseWrite(PIWriteDescriptor, PIDescriptorHandle* handle)
{
    *handle = nullptr;
    return noErr;
}
OSErr PutInteger(PIWriteDescriptor, DescriptorKeyID key, int32_t value)
{
    // Puts are appended in call order, which is what WritesWhiteBeforeDepth checks.
    gDescriptors.recorded.push_back({key, typeInteger, value});
    return noErr;
}
OSErr PutBoolean(PIWriteDescriptor, DescriptorKeyID key, Boolean value)
{
    gDescriptors.recorded.push_back({key, typeBoolean, value});
    return noErr;
}

// Procedures the filter never calls still have to be present.
template <class Proc>
void FillUnused(Proc& proc)
{
    // Never called, so the mismatched signature is only a non-null placeholder.
    if (proc == nullptr)
        proc = reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(&CloseRead));
}

// This fixture bypasses the host. It builds a FilterRecord whose descriptor parameters point at
// the fake procedures, then calls the filter's scripting members directly.
class SarvelScripting : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDescriptors = FakeDescriptors{};
        read.readDescriptorProcsVersion = 0;
        // There are 18 read procedures and 16 write procedures.
        // IncompleteDescriptorServicesCountAsNone shows that 17 read procedures are treated as no
        // services at all.
        read.numReadDescriptorProcs = 18;
        read.openReadDescriptorProc = OpenRead;
        read.closeReadDescriptorProc = CloseRead;
        read.getKeyProc = GetKey;
        read.getIntegerProc = GetInteger;
        read.getBooleanProc = GetBoolean;
        FillUnused(read.getFloatProc);
        FillUnused(read.getUnitFloatProc);
        FillUnused(read.getTextProc);
        FillUnused(read.getAliasProc);
        FillUnused(read.getEnumeratedProc);
        FillUnused(read.getClassProc);
        FillUnused(read.getSimpleReferenceProc);
        FillUnused(read.getObjectProc);
        FillUnused(read.getCountProc);
        FillUnused(read.getStringProc);
        FillUnused(read.getPinnedIntegerProc);
        FillUnused(read.getPinnedFloatProc);
        FillUnused(read.getPinnedUnitFloatProc);
        write.writeDescriptorProcsVersion = 0;
        write.numWriteDescriptorProcs = 16;
        write.openWriteDescriptorProc = OpenWrite;
        write.closeWriteDescriptorProc = CloseWrite;
        write.putIntegerProc = PutInteger;
        write.putBooleanProc = PutBoolean;
        FillUnused(write.putFloatProc);
        FillUnused(write.putUnitFloatProc);
        FillUnused(write.putTextProc);
        FillUnused(write.putAliasProc);
        FillUnused(write.putEnumeratedProc);
        FillUnused(write.putClassProc);
        FillUnused(write.putSimpleReferenceProc);
        FillUnused(write.putObjectProc);
        FillUnused(write.putCountProc);
        FillUnused(write.putStringProc);
        FillUnused(write.putScopedClassProc);
        FillUnused(write.putScopedObjectProc);
        descriptors.descriptorParametersVersion = 0;
        // Default to playing back without a dialog; individual cases override this.
        descriptors.playInfo = plugInDialogDontDisplay;
        descriptors.readDescriptorProcs = &read;
        descriptors.writeDescriptorProcs = &write;
        record.descriptorParameters = &descriptors;
        // The filter reaches the descriptor procedures only through this record chain: record,
        // then descriptors, then read and write.
        filter.filterRecord = &record;
    }

    // read, write, descriptors and record are linked by pointers to one another. They live as
    // fixture members so the chain stays valid for the whole test.
    ReadDescriptorProcs read{};
    WriteDescriptorProcs write{};
    PIDescriptorParameters descriptors{};
    FilterRecord record{};
    CSarvelFilter filter;
};

TEST_F(SarvelScripting, ReadsKeysOverTheSettings)
{
    struct Case {
        const char* name;
        std::vector<ScriptedKey> keys;
        int16_t playInfo;
        bool wantsDialog;
        int16_t maxDepth;
        char paintRemainder;
    };
    const DescriptorKeyID depthKey = hostapi::FourCC("MxLv");
    const DescriptorKeyID whiteKey = hostapi::FourCC("SkCo");
    const Case cases[] = {
        {"both keys", {{depthKey, typeInteger, 20}, {whiteKey, typeBoolean, 1}},
         plugInDialogSilent, false, 20, 'W'},
        {"depth keeps its low 16 bits", {{depthKey, typeInteger, 70000}},
         plugInDialogDontDisplay, false, 4464, 'B'},
        {"white false", {{whiteKey, typeBoolean, 0}, {depthKey, typeInteger, 3}},
         plugInDialogDontDisplay, false, 3, 'B'},
        {"unknown key skipped", {{hostapi::FourCC("Tlrn"), typeInteger, 9}},
         plugInDialogDontDisplay, false, 256, 'B'},
        {"dialog wanted", {{depthKey, typeInteger, 7}}, plugInDialogDisplay, true, 7, 'B'},
        {"values the host refuses keep the settings", {{depthKey, typeBoolean, 1}, {whiteKey, typeInteger, 1}},
         plugInDialogDontDisplay, false, 256, 'B'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are reset for each case, so values read in an earlier case cannot carry
        // over.
        ResetSettings(filter.params);
        gDescriptors.playback = c.keys;
        descriptors.playInfo = c.playInfo;
        EXPECT_EQ(filter.ReadScriptingParams(filter.params), c.wantsDialog);
        EXPECT_EQ(filter.params.maxDepth, c.maxDepth);
        EXPECT_EQ(filter.params.paintRemainder, c.paintRemainder);
    }
}

TEST_F(SarvelScripting, WritesWhiteBeforeDepth)
{
    // A white value of 0 for 'B', then depth 4464.
    filter.params.maxDepth = int16_t(4464);
    filter.params.paintRemainder = 'B';
    filter.WriteScriptingParams(filter.params);
    ASSERT_EQ(gDescriptors.recorded.size(), 2u);
    EXPECT_EQ(gDescriptors.recorded[0].key, hostapi::FourCC("SkCo"));
    EXPECT_EQ(gDescriptors.recorded[0].value, 0);
    EXPECT_EQ(gDescriptors.recorded[1].key, hostapi::FourCC("MxLv"));
    EXPECT_EQ(gDescriptors.recorded[1].value, 4464);

    // Depth is handed back as an unsigned 16-bit number.
    gDescriptors.recorded.clear();
    // int16_t(-1) is handed back as 65535, which shows the depth is widened as unsigned.
    filter.params.maxDepth = int16_t(-1);
    filter.params.paintRemainder = 'W';
    filter.WriteScriptingParams(filter.params);
    ASSERT_EQ(gDescriptors.recorded.size(), 2u);
    EXPECT_EQ(gDescriptors.recorded[0].value, 1);
    EXPECT_EQ(gDescriptors.recorded[1].value, 65535);
}

TEST_F(SarvelScripting, IncompleteDescriptorServicesCountAsNone)
{
    // One read procedure short of the 18 is enough for the filter to use no descriptor services.
    read.numReadDescriptorProcs = 17;
    gDescriptors.playback = {{hostapi::FourCC("MxLv"), typeInteger, 5}};
    // It answers that a dialog is wanted, opens no reader and keeps depth 256. It also records
    // nothing, even though the write procedures are complete.
    EXPECT_TRUE(filter.ReadScriptingParams(filter.params));
    EXPECT_EQ(gDescriptors.readers, 0);
    EXPECT_EQ(filter.params.maxDepth, 256);
    filter.WriteScriptingParams(filter.params);
    EXPECT_TRUE(gDescriptors.recorded.empty());
}

} // namespace
