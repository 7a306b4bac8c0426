// Torvin's settings record and its transfer through the host's descriptors and parameter
// handle, against the stand-in host's suites.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "host/CurrentHost.h"
#include "host/DescriptorSuite.h"
#include "host/HandleSuite.h"
#include "tests/ConfigFolder.h"
#include "tests/SettingsTableCheck.h"
#include "torvin/Torvin.h"
#include "framework/SettingsFilter.h"
#include "torvin/TorvinSettings.h"
#include "torvin/TorvinTerminology.h"

namespace {

using pihost::Descriptor;
using pihost::DescriptorItem;

// Key the reader has no field for; the "unknown keys are skipped" case mixes it with real keys to
// show it is passed over.
constexpr uint32_t kUnknownKey = hostapi::FourCC("Xtra");

// Builds an RGB colour object in the order red, green, blue; with hasGreen false the green item is
// left out, and the reader must then treat green as 0.
Descriptor Colour(int32_t red, int32_t green, int32_t blue, bool hasGreen = true)
{
    Descriptor colour;
    colour.items.push_back(DescriptorItem::Integer(torvin::keyRed, red));
    if (hasGreen)
        colour.items.push_back(DescriptorItem::Integer(torvin::keyGreen, green));
    colour.items.push_back(DescriptorItem::Integer(torvin::keyBlue, blue));
    return colour;
}

// Compares the three components one by one, so a failing check reports a plain boolean.
bool SameColour(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A filter object wired to a host record with real handle and descriptor suites.
class TorvinParamsTest : public ::testing::Test {
protected:
    // The proc tables are copied into members rather than pointed at directly, so a test can alter
    // its own copy (for instance the procedure count) without changing the suite; the block, the
    // record and the filter are then chained so the filter reaches both tables through
    // filterRecord.
    TorvinParamsTest()
    {
        readProcs = *descriptors.ReadProcs();
        writeProcs = *descriptors.WriteProcs();
        block.readDescriptorProcs = &readProcs;
        block.writeDescriptorProcs = &writeProcs;
        record.handleProcs = handles.Procs();
        record.descriptorParameters = &block;
        torvin.filterRecord = &record;
    }
    // Releases the parameter handle the filter may have stored, so a stored record does not
    // outlive the test.
    ~TorvinParamsTest() override { handles.Dispose(record.parameters); }

    // Simulates the host playing back a scripted step: a fresh handle holding the descriptor plus
    // the play mode, by default with no dialog.
    void Play(const Descriptor& descriptor, int16_t playInfo = plugInDialogDontDisplay)
    {
        block.descriptor = descriptors.NewHandle(descriptor);
        block.playInfo = playInfo;
    }
    // The record in the parameter handle.
    TorvinSettings StoredParams()
    {
        TorvinSettings stored;
        // The expectation sits in the helper so a missing or refused handle fails the calling
        // test.
        EXPECT_TRUE(torvin.LoadParamsFromHandle(stored));
        return stored;
    }
    Descriptor Recorded()
    {
        // Decodes whatever the filter wrote into block.descriptor back into items for comparison.
        Descriptor recorded;
        EXPECT_TRUE(descriptors.Read(block.descriptor, recorded));
        return recorded;
    }

    // Declared first, so it is built before and torn down after the suites and the filter below.
    ScopedConfigFolder config;
    pihost::HandleSuite handles;
    // Takes handles in its initializer, so handles must stay declared above it.
    pihost::DescriptorSuite descriptors{handles};
    // Makes the two suites the current host for as long as the fixture lives; it relies on both
    // being constructed before it.
    pihost::ScopedCurrentHost host{&handles, &descriptors};
    ReadDescriptorProcs readProcs{};
    WriteDescriptorProcs writeProcs{};
    // Value-initialised so every pointer the constructor does not set starts null;
    // record.parameters in particular starts without a handle.
    PIDescriptorParameters block{};
    FilterRecord record{};
    CTorvin torvin;
};

TEST(TorvinRecord, DefaultsOfANewRecord)
{
    const TorvinSettings p;
    EXPECT_TRUE(p.IsValid());
    // A changed signature or version makes LoadParamsFromHandle refuse the record, as
    // AForeignOrMissingParameterHandleIsRefused shows.
    EXPECT_EQ(p.signature, hostapi::FourCC("TrVn"));
    EXPECT_EQ(p.version, 3);
    EXPECT_TRUE(SameColour(p.fillColor, {65535, 65535, 65535}));
    EXPECT_EQ(p.tolerance, 0);
    EXPECT_EQ(p.randomColors, 0);
    EXPECT_EQ(p.paletteFile[0], '\0');
    EXPECT_EQ(p.measureArea, 0);
    EXPECT_EQ(p.flagAreas, 0);
    EXPECT_EQ(p.joinAreas, 0);
    EXPECT_TRUE(SameColour(p.flagColor, {65535, 0, 65535}));
    EXPECT_EQ(p.flagSize, 20u);
    EXPECT_EQ(p.joinSize, 10u);
    EXPECT_EQ(p.paintGreyPixels, 1);
    EXPECT_EQ(p.reservedByte, 0);
    EXPECT_EQ(p.reservedFlag, 0);
}

TEST(TorvinRecord, TheTableDescribesEachFieldOnce) { ExpectConsistentTable(TorvinSettings::Codec()); }

TEST(TorvinRecord, TheRecordIsLittleEndianAtFixedOffsets)
{
    TorvinSettings p;
    // Reads the record's own bytes, so the assertions below pin its memory layout, not just its
    // values.
    const auto* raw = reinterpret_cast<const unsigned char*>(static_cast<const TorvinSettings*>(&p));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw), 4), "nVrT"); // 'TrVn' reversed
    EXPECT_EQ(raw[4], 3);
    // Colours are three 16-bit components: fillColor at 8, flagColor at 276 so its green lies at
    // 278; flagSize takes 284 to 287 and joinSize starts at 292.
    EXPECT_EQ(raw[8], 0xFF); // fillColor.red
    EXPECT_EQ(raw[278], 0);  // flagColor.green
    EXPECT_EQ(raw[284], 20); // flagSize
    EXPECT_EQ(raw[292], 10); // joinSize
    EXPECT_EQ(raw[296], 1);  // paintGreyPixels
}

TEST(TorvinRecord, CopyToCarriesTheFieldsAndKeepsTheTargetsGaps)
{
    TorvinSettings source;
    source.tolerance = 42;
    source.reservedFlag = 9;
    source.flagSize = 999;
    source.paintGreyPixels = 0;
    std::strcpy(source.paletteFile, "C:\\a.aco");
    source.paletteFile[20] = 'z'; // beyond the NUL: not carried

    TorvinSettings target;
    // Filling the target with 0xEE makes every byte WriteBlock leaves alone visible afterwards.
    std::memset(static_cast<void*>(&target), 0xEE, sizeof(target));
    WriteBlock(source, reinterpret_cast<uint8_t*>(&target));
    const auto* raw = reinterpret_cast<const unsigned char*>(&target);
    // Offsets 6 and 7, 282, 289 and 297 lie between or after fields; they must still read 0xEE,
    // while every field below takes the source's value.
    EXPECT_EQ(raw[6], 0xEE);
    EXPECT_EQ(raw[7], 0xEE);
    EXPECT_EQ(raw[282], 0xEE);
    EXPECT_EQ(raw[289], 0xEE);
    EXPECT_EQ(raw[297], 0xEE);
    EXPECT_EQ(target.tolerance, 42);
    EXPECT_EQ(target.reservedFlag, 9);
    EXPECT_EQ(target.flagSize, 999u);
    EXPECT_EQ(target.paintGreyPixels, 0);
    EXPECT_STREQ(target.paletteFile, "C:\\a.aco");
    // The palette is copied up to its NUL and the rest zero-filled, so both the 'z' at index 20
    // and the 0xEE fill end up as 0.
    for (size_t i = std::strlen("C:\\a.aco"); i < sizeof(target.paletteFile); ++i)
        ASSERT_EQ(target.paletteFile[i], '\0') << i;
}

TEST_F(TorvinParamsTest, ReadingOverlaysTheKeysTheDescriptorHolds)
{
    // Each case pairs a descriptor with a check; captureless lambdas convert to the plain function
    // pointer in check.
    struct Case {
        const char* what;
        Descriptor descriptor;
        void (*check)(const TorvinSettings&);
    } cases[] = {
        {"only the tolerance: every other field keeps its default",
         {{DescriptorItem::Integer(torvin::keyTolerance, 12)}},
         [](const TorvinSettings& p) {
             TorvinSettings expected;
             expected.tolerance = 12;
             // Comparing every byte shows that no other field, the reserved ones included,
             // changed.
             EXPECT_EQ(std::memcmp(static_cast<const TorvinSettings*>(&p),
                                   static_cast<const TorvinSettings*>(&expected), sizeof(TorvinSettings)),
                       0);
         }},
        {"tolerance 65636 keeps its low 16 bits",
         {{DescriptorItem::Integer(torvin::keyTolerance, 65636)}},
         [](const TorvinSettings& p) { EXPECT_EQ(p.tolerance, 100); }},
        {"a 300-character palette path is cut to 255",
         {{DescriptorItem::Text(torvin::keyPaletteFile, std::string(300, 'q'))}},
         [](const TorvinSettings& p) { EXPECT_EQ(std::string(p.paletteFile), std::string(255, 'q')); }},
        {"unknown keys are skipped",
         {{DescriptorItem::Integer(kUnknownKey, 5), DescriptorItem::Flag(torvin::keyJoinAreas, true),
           DescriptorItem::Integer(torvin::keyJoinSize, 77)}},
         [](const TorvinSettings& p) {
             EXPECT_EQ(p.joinAreas, 1);
             EXPECT_EQ(p.joinSize, 77u);
         }},
        {"a colour without green reads green 0",
         {{DescriptorItem::Object(torvin::keyFillColor, torvin::classRGBColor, Colour(100, 0, 300, false))}},
         [](const TorvinSettings& p) { EXPECT_TRUE(SameColour(p.fillColor, {100, 0, 300})); }},
        {"colour components keep their low 16 bits; other keys of the object are skipped",
         {{DescriptorItem::Object(torvin::keyFlagColor, torvin::classRGBColor,
                                  [] {
                                      // 65537 is 0x10001, whose low 16 bits give red 1; the extra
                                      // item with key 0 matches the one the writer appends after
                                      // blue, and the reader skips it.
                                      Descriptor c = Colour(65537, 2, 3);
                                      c.items.push_back(DescriptorItem::Integer(0, 0));
                                      return c;
                                  }())}},
         [](const TorvinSettings& p) { EXPECT_TRUE(SameColour(p.flagColor, {1, 2, 3})); }},
        {"a colour key that is no object keeps the previous colour",
         {{DescriptorItem::Integer(torvin::keyFillColor, 5)}},
         [](const TorvinSettings& p) { EXPECT_TRUE(SameColour(p.fillColor, {65535, 65535, 65535})); }},
        {"booleans store 1 or 0",
         {{DescriptorItem::Flag(torvin::keyRandomColors, true), DescriptorItem::Flag(torvin::keyPaintGreyPixels, false),
           DescriptorItem::Flag(torvin::keyMeasureArea, true), DescriptorItem::Flag(torvin::keyFlagAreas, true)}},
         [](const TorvinSettings& p) {
             EXPECT_EQ(p.randomColors, 1);
             EXPECT_EQ(p.paintGreyPixels, 0);
             EXPECT_EQ(p.measureArea, 1);
             EXPECT_EQ(p.flagAreas, 1);
         }},
    };
    // Each case starts from a fresh default record; 65636 is 65536 + 100, so its low 16 bits give
    // tolerance 100, and a 300-character path keeps its first 255 characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Play(c.descriptor);
        TorvinSettings p;
        // False because every case plays with plugInDialogDontDisplay; the return value says
        // whether the dialog should be shown.
        EXPECT_FALSE(torvin.ReadScriptingParams(p));
        c.check(p);
        EXPECT_EQ(block.descriptor, nullptr); // consumed
        EXPECT_EQ(handles.LiveCount(), 0u);   // texts and objects released
        // Every descriptor reader opened for the case, including those for nested colour objects,
        // must be closed again.
        EXPECT_EQ(descriptors.OpenReaders(), 0u);
    }
}

TEST_F(TorvinParamsTest, TheDialogAnswerDependsOnPlayInfoAlone)
{
    // The return value is true only for plugInDialogDisplay, whether or not the descriptor can be
    // read.
    for (int16_t playInfo : {plugInDialogDontDisplay, plugInDialogDisplay, plugInDialogSilent}) {
        SCOPED_TRACE(playInfo);
        TorvinSettings p;
        block.playInfo = playInfo;
        block.descriptor = nullptr; // no reader can be opened
        EXPECT_EQ(torvin.ReadScriptingParams(p), playInfo == plugInDialogDisplay);
        Play({{DescriptorItem::Integer(torvin::keyTolerance, 3)}}, playInfo);
        EXPECT_EQ(torvin.ReadScriptingParams(p), playInfo == plugInDialogDisplay);
        // The second call reads the descriptor, so tolerance 3 arrives in every play mode, silent
        // and dialog included.
        EXPECT_EQ(p.tolerance, 3);
    }
}

TEST_F(TorvinParamsTest, WithoutCompleteDescriptorServicesNothingIsReadOrWritten)
{
    // Changing the reported procedure count in the fixture's copy makes the read services look
    // incomplete to the filter.
    readProcs.numReadDescriptorProcs = 17;
    Play({{DescriptorItem::Integer(torvin::keyTolerance, 12)}});
    TorvinSettings p;
    // With the services unusable the reader asks for the dialog even though the play mode says not
    // to, and tolerance keeps its default 0.
    EXPECT_TRUE(torvin.ReadScriptingParams(p));
    EXPECT_EQ(p.tolerance, 0);
    torvin.WriteScriptingParams(p);
    // The writer also backs off, leaving the played descriptor as it was.
    EXPECT_FALSE(descriptors.IsWritten(block.descriptor));
    // Nothing consumed the descriptor, so the test releases it itself.
    handles.Dispose(block.descriptor);
}

TEST_F(TorvinParamsTest, TheRecordedDescriptorHoldsTheWholeRecordInOrder)
{
    // A stale descriptor left in the block must be replaced, not appended to.
    block.descriptor = descriptors.NewHandle(Descriptor{}); // left over: replaced
    block.recordInfo = plugInDialogRequired;
    TorvinSettings p;
    p.fillColor = {1, 2, 3};
    p.tolerance = 7;
    p.flagSize = 1000;
    std::strcpy(p.paletteFile, "/swatches/a.aco");
    torvin.WriteScriptingParams(p);

    // Writing lowers a required dialog to an optional one.
    EXPECT_EQ(block.recordInfo, plugInDialogOptional);
    const Descriptor recorded = Recorded();
    // All eleven fields, colours first and the palette path before the numbers and flags.
    const uint32_t order[] = {torvin::keyFillColor, torvin::keyFlagColor,  torvin::keyPaletteFile,
                              torvin::keyTolerance, torvin::keyRandomColors, torvin::keyMeasureArea,
                              torvin::keyFlagAreas, torvin::keyJoinAreas,  torvin::keyFlagSize,
                              torvin::keyJoinSize,  torvin::keyPaintGreyPixels};
    ASSERT_EQ(recorded.items.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(recorded.items[i].key, order[i]) << i;

    const DescriptorItem& fill = recorded.items[0];
    EXPECT_EQ(fill.type, typeObject);
    EXPECT_EQ(fill.code, torvin::classRGBColor);
    Descriptor expectedColour = Colour(1, 2, 3);
    // The writer adds an item with key 0 and value 0 after blue in each colour object.
    expectedColour.items.push_back(DescriptorItem::Integer(0, 0));
    EXPECT_TRUE(*fill.object == expectedColour);
    EXPECT_EQ(recorded.items[2].bytes, "/swatches/a.aco");
    EXPECT_EQ(recorded.items[3].integer, 7);
    EXPECT_EQ(recorded.items[8].integer, 1000);
    // Item 10 is paintGreyPixels, whose default 1 is written as true.
    EXPECT_TRUE(recorded.items[10].boolean);
    EXPECT_EQ(handles.LiveCount(), 1u); // only the recorded descriptor is left
    EXPECT_EQ(descriptors.OpenWriters(), 0u);

    // And it plays back into the same record.
    TorvinSettings replayed;
    // Plays the recorded descriptor straight back with no dialog; reading consumes it, and the
    // record must match byte for byte.
    block.playInfo = plugInDialogSilent;
    EXPECT_FALSE(torvin.ReadScriptingParams(replayed));
    EXPECT_EQ(std::memcmp(static_cast<const TorvinSettings*>(&p),
                          static_cast<const TorvinSettings*>(&replayed), sizeof(TorvinSettings)),
              0);
}

TEST_F(TorvinParamsTest, TheParameterHandleRoundTrips)
{
    TorvinSettings p;
    p.tolerance = 55;
    p.flagColor = {9, 8, 7};
    p.joinAreas = 1;
    std::strcpy(p.paletteFile, "x.aco");
    // Creates the parameter handle because record.parameters is still null.
    torvin.StoreParamsToHandle(p);
    ASSERT_NE(Handle(record.parameters), nullptr); // a copy: the member is misaligned
    // 300 bytes, the size of the whole record including its gaps.
    EXPECT_EQ(handles.Size(record.parameters), 300);

    TorvinSettings loaded;
    EXPECT_TRUE(torvin.LoadParamsFromHandle(loaded));
    EXPECT_EQ(std::memcmp(static_cast<const TorvinSettings*>(&p),
                          static_cast<const TorvinSettings*>(&loaded), sizeof(TorvinSettings)),
              0);

    // An existing handle of another size is brought to 300 bytes.
    handles.SetSize(record.parameters, 12);
    torvin.StoreParamsToHandle(p);
    EXPECT_EQ(handles.Size(record.parameters), 300);
}

TEST_F(TorvinParamsTest, AForeignOrMissingParameterHandleIsRefused)
{
    TorvinSettings p;
    p.tolerance = 9;
    EXPECT_FALSE(torvin.LoadParamsFromHandle(p)); // no handle: unchanged
    EXPECT_EQ(p.tolerance, 9);

    // Each case starts from a default record's 300 bytes, changes one byte and then trims the
    // size; the last case writes 'n', the byte already at offset 0, so only its 299-byte length is
    // wrong.
    struct Case {
        const char* what;
        size_t size;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"wrong version", 300, 4, 2},
        {"wrong signature", 300, 0, 'x'},
        {"too short to hold a record", 299, 0, 'n'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TorvinSettings stored;
        std::vector<char> bytes(reinterpret_cast<const char*>(static_cast<const TorvinSettings*>(&stored)),
                                reinterpret_cast<const char*>(static_cast<const TorvinSettings*>(&stored)) + 300);
        bytes[c.offset] = char(c.value);
        bytes.resize(c.size);
        record.parameters = handles.FromBytes(bytes);
        p.tolerance = 9;
        EXPECT_FALSE(torvin.LoadParamsFromHandle(p));
        // A refused handle resets the record to its defaults, unlike the missing handle above,
        // which left tolerance at 9.
        EXPECT_EQ(p.tolerance, 0); // back to the defaults
        handles.Dispose(record.parameters);
        // Cleared so neither the next case nor the fixture's destructor disposes the same handle
        // again.
        record.parameters = nullptr;
    }
}

TEST_F(TorvinParamsTest, TheStartStepTakesItsRecordAndChecksTheLimits)
{
    struct Case {
        const char* what;
        Descriptor descriptor;
        int16_t playInfo;
        bool hasHandle;
        OSErr expected;
    } cases[] = {
        {"scripted values within the limits", {{DescriptorItem::Integer(torvin::keyTolerance, 100)}}, 0, false, noErr},
        {"tolerance 101", {{DescriptorItem::Integer(torvin::keyTolerance, 101)}}, 2, false, filterBadParameters},
        {"flag size 1001", {{DescriptorItem::Integer(torvin::keyFlagSize, 1001)}}, 0, false, filterBadParameters},
        {"join size 1001", {{DescriptorItem::Integer(torvin::keyJoinSize, 1001)}}, 0, false, filterBadParameters},
        {"dialog wanted, no parameter handle", {}, 1, false, filterBadParameters},
        {"dialog wanted, parameter handle", {}, 1, true, noErr},
    };
    // The limits tried are tolerance at most 100 and both sizes at most 1000; a run that wants the
    // dialog's settings needs the parameter handle and is refused without it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Play(c.descriptor, c.playInfo);
        if (c.hasHandle) {
            TorvinSettings stored;
            stored.tolerance = 33;
            // Stands in for a dialog that ran earlier and stored tolerance 33.
            torvin.StoreParamsToHandle(stored);
        }
        TorvinSettings p;
        p.tolerance = 77; // every run starts from the defaults
        EXPECT_EQ(torvin.TakeRunParams(p), c.expected);
        if (c.expected == noErr) {
            // A run with a handle takes the stored 33; the only run without one that succeeds
            // plays tolerance 100 from its descriptor.
            EXPECT_EQ(p.tolerance, c.hasHandle ? 33 : 100);
        }
        handles.Dispose(record.parameters);
        record.parameters = nullptr;
    }
}

TEST_F(TorvinParamsTest, TheParametersStepHandsTheStartStepItsSettings)
{
    // The settings step reads the descriptor (consuming it) and stores the record; a start
    // step that wants the dialog's settings then finds them in the parameter handle.
    for (int16_t playInfo : {plugInDialogDontDisplay, plugInDialogDisplay}) {
        SCOPED_TRACE(playInfo);
        Play({{DescriptorItem::Integer(torvin::keyTolerance, 7)}}, playInfo);
        // Reads and consumes the descriptor, then stores the record in the parameter handle.
        EXPECT_EQ(torvin.DoParameters(), noErr);
        EXPECT_EQ(Handle(block.descriptor), nullptr);
        ASSERT_NE(Handle(record.parameters), nullptr);
        TorvinSettings p;
        EXPECT_EQ(torvin.TakeRunParams(p), noErr);
        // Only the dialog run takes 7 from the handle; the other start step finds no descriptor
        // left and ends with the default 0.
        EXPECT_EQ(p.tolerance, playInfo == plugInDialogDisplay ? 7 : 0);
        handles.Dispose(record.parameters);
        record.parameters = nullptr;
    }
}

// The parameters step loads the preferences file before the descriptor is read over it,
// and saves it only when the dialog was confirmed; a played-back run leaves it alone.
TEST_F(TorvinParamsTest, TheDialogOpensOnTheFileAndOkSavesIt)
{
    TorvinSettings remembered;
    remembered.tolerance = 42;
    remembered.flagSize = 99;
    // Writes a preferences file for the parameters step to open on.
    SavePrefs(remembered);

    // The played tolerance 7 is read over the file's 42, while the file's flagSize 99 survives
    // because the descriptor has no such key.
    block.descriptor = descriptors.NewHandle({{DescriptorItem::Integer(torvin::keyTolerance, 7)}});
    block.playInfo = plugInDialogDisplay;
    EXPECT_EQ(torvin.DoParameters(), noErr);
    EXPECT_EQ(StoredParams().tolerance, 7);
    EXPECT_EQ(StoredParams().flagSize, 99u);
    TorvinSettings saved;
    // The file is rewritten with the merged record.
    LoadPrefs(saved);
    EXPECT_EQ(saved.tolerance, 7);
    EXPECT_EQ(saved.flagSize, 99u);
}

TEST_F(TorvinParamsTest, APlayedBackRunWritesNoFile)
{
    for (bool hasFile : {false, true}) {
        SCOPED_TRACE(hasFile ? "file present" : "no file");
        if (hasFile) {
            TorvinSettings remembered;
            remembered.flagSize = 99;
            SavePrefs(remembered);
        }
        // Snapshot of the file, if any, before the step.
        const std::string before = FileBytes(SettingsPrefsPath<TorvinSettings>());
        block.descriptor = descriptors.NewHandle({{DescriptorItem::Integer(torvin::keyTolerance, 7)}});
        block.playInfo = plugInDialogSilent;
        EXPECT_EQ(torvin.DoParameters(), noErr);
        EXPECT_EQ(StoredParams().tolerance, 7);
        // The file is still read in a played-back run: flagSize 99 comes from it when it exists,
        // otherwise the default 20.
        EXPECT_EQ(StoredParams().flagSize, hasFile ? 99u : 20u);
        EXPECT_EQ(FileExists(SettingsPrefsPath<TorvinSettings>()), hasFile);
        // Neither created nor rewritten.
        EXPECT_EQ(FileBytes(SettingsPrefsPath<TorvinSettings>()), before);
    }
}

} // namespace
