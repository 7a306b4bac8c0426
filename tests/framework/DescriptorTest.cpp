// The shared descriptor operations against the stand-in host's descriptor suite.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/Descriptors.h"
#include "host/CurrentHost.h"
#include "host/DescriptorSuite.h"
#include "host/HandleSuite.h"

namespace {

using pihost::Descriptor;
using pihost::DescriptorItem;

constexpr DescriptorKeyID kKey = hostapi::FourCC("Tlrn");

class DescriptorTest : public ::testing::Test {
protected:
    DescriptorTest()
    {
        // Assignment copies the tables by value; the cases below copy them again and change only
        // those copies.
        readProcs = *descriptors.ReadProcs();
        writeProcs = *descriptors.WriteProcs();
        block.readDescriptorProcs = &readProcs;
        block.writeDescriptorProcs = &writeProcs;
    }
    // Declaration order is construction order: the descriptor suite takes the handle suite, and
    // the current-host scope takes both addresses, so these three lines must stay in this order.
    pihost::HandleSuite handles;
    pihost::DescriptorSuite descriptors{handles};
    pihost::ScopedCurrentHost host{&handles, &descriptors};
    ReadDescriptorProcs readProcs{};
    WriteDescriptorProcs writeProcs{};
    PIDescriptorParameters block{};
    // The handle procedure table that every framework call below takes alongside the block.
    const HandleProcs* procs = handles.Procs();
};

TEST_F(DescriptorTest, AvailabilityNeedsEveryBlockAtVersionZeroAndComplete)
{
    // Each case changes one thing in a complete setup. `available` is what
    // HostDescriptorsAvailable should answer, and `newer` is what it should report through its
    // optional flag.
    struct Case {
        const char* what;
        void (*change)(PIDescriptorParameters&, ReadDescriptorProcs&, WriteDescriptorProcs&);
        bool available;
        bool newer;
    } cases[] = {
        {"complete", [](auto&, auto&, auto&) {}, true, false},
        {"read count 17", [](auto&, auto& r, auto&) { r.numReadDescriptorProcs = 17; }, false, false},
        {"read count 19", [](auto&, auto& r, auto&) { r.numReadDescriptorProcs = 19; }, true, false},
        {"write count 15", [](auto&, auto&, auto& w) { w.numWriteDescriptorProcs = 15; }, false, false},
        {"last read procedure missing", [](auto&, auto& r, auto&) { r.getPinnedUnitFloatProc = nullptr; }, false, false},
        {"put object missing", [](auto&, auto&, auto& w) { w.putObjectProc = nullptr; }, false, false},
        {"block version -1", [](auto& b, auto&, auto&) { b.descriptorParametersVersion = -1; }, false, false},
        {"block version 1", [](auto& b, auto&, auto&) { b.descriptorParametersVersion = 1; }, false, true},
        {"read version -1", [](auto&, auto& r, auto&) { r.readDescriptorProcsVersion = -1; }, false, false},
        {"read version 1", [](auto&, auto& r, auto&) { r.readDescriptorProcsVersion = 1; }, false, true},
        {"write version -1", [](auto&, auto&, auto& w) { w.writeDescriptorProcsVersion = -1; }, false, false},
        {"write version 1", [](auto&, auto&, auto& w) { w.writeDescriptorProcsVersion = 1; }, false, true},
        {"no read block", [](auto& b, auto&, auto&) { b.readDescriptorProcs = nullptr; }, false, false},
        {"no write block", [](auto& b, auto&, auto&) { b.writeDescriptorProcs = nullptr; }, false, false},
    };
    // Each case works on fresh copies, with the block pointed at them, so no change leaks into the
    // next case. For example, a read count of 17 is refused and 19 is accepted, so a longer table
    // passes. Only version 1 of any block sets the newer flag; version -1 is just refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PIDescriptorParameters b = block;
        ReadDescriptorProcs r = readProcs;
        WriteDescriptorProcs w = writeProcs;
        b.readDescriptorProcs = &r;
        b.writeDescriptorProcs = &w;
        c.change(b, r, w);
        bool newer = false;
        EXPECT_EQ(HostDescriptorsAvailable(&b, &newer), c.available);
        EXPECT_EQ(newer, c.newer);
        EXPECT_EQ(HostDescriptorsAvailable(&b), c.available); // the flag is optional
    }
    // A null block answers false rather than being dereferenced.
    EXPECT_FALSE(HostDescriptorsAvailable(nullptr));
}

TEST_F(DescriptorTest, ClosingAReaderConsumesTheDescriptor)
{
    Descriptor played;
    played.items = {DescriptorItem::Flag(kKey, true)}; // read as an integer below: an error
    block.descriptor = descriptors.NewHandle(played);
    // The key list ends with a zero key.
    DescriptorKeyID keys[] = {kKey, 0};
    PIReadDescriptor reader = readProcs.openReadDescriptorProc(block.descriptor, keys);
    ASSERT_NE(reader, nullptr);
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    int32_t flags = 0;
    ASSERT_TRUE(readProcs.getKeyProc(reader, &key, &type, &flags));
    int32_t value = 0;
    EXPECT_NE(readProcs.getIntegerProc(reader, &value), noErr);

    // The reader's wrong-type error comes back from the close. The reader is nulled, and the
    // descriptor handle is released and cleared from the block, leaving no live handles and no
    // open readers.
    EXPECT_EQ(CloseDescriptorReader(&block, procs, reader), pihost::errWrongDescriptorType);
    EXPECT_EQ(reader, nullptr);
    EXPECT_EQ(block.descriptor, nullptr);
    EXPECT_EQ(handles.LiveCount(), 0u);
    EXPECT_EQ(descriptors.OpenReaders(), 0u);
}

TEST_F(DescriptorTest, ClosingAWriterReplacesTheDescriptorAndMakesRecordingOptional)
{
    block.descriptor = descriptors.NewHandle(Descriptor{});
    // Required before the close; the close below turns it to optional.
    block.recordInfo = plugInDialogRequired;
    PIWriteDescriptor writer = writeProcs.openWriteDescriptorProc();
    writeProcs.putIntegerProc(writer, kKey, 7);

    EXPECT_EQ(CloseDescriptorWriter(&block, procs, writer), noErr);
    EXPECT_EQ(writer, nullptr);
    EXPECT_EQ(block.recordInfo, plugInDialogOptional);
    Descriptor recorded;
    ASSERT_TRUE(descriptors.Read(block.descriptor, recorded));
    ASSERT_EQ(recorded.items.size(), 1u);
    EXPECT_EQ(recorded.items[0].integer, 7);
    // Only the newly recorded descriptor handle remains live.
    EXPECT_EQ(handles.LiveCount(), 1u); // the old descriptor was released
}

// On success, PutObjectKey releases the object and nulls the caller's handle; on failure,
// ownership stays with the caller.
TEST_F(DescriptorTest, PutObjectKeyReleasesTheObjectOnlyWhenThePutSucceeds)
{
    PIWriteDescriptor writer = writeProcs.openWriteDescriptorProc();
    PIDescriptorHandle object = descriptors.NewHandle(Descriptor{});
    EXPECT_EQ(PutObjectKey(&block, procs, writer, kKey, hostapi::FourCC("RGBC"), object), noErr);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(handles.LiveCount(), 0u);

    // Not a descriptor: the host refuses it, and the caller keeps the handle.
    PIDescriptorHandle bad = handles.FromBytes({'x'});
    EXPECT_NE(PutObjectKey(&block, procs, writer, kKey, hostapi::FourCC("RGBC"), bad), noErr);
    EXPECT_TRUE(handles.Owns(bad));
    handles.Dispose(bad);
    PIDescriptorHandle result = nullptr;
    // The writer is still open after the refused put, so it is closed here and its result disposed
    // to leave the suite empty.
    writeProcs.closeWriteDescriptorProc(writer, &result);
    handles.Dispose(result);
}

// The owners of readers and writers: an early return closes them and leaks nothing, and
// the first error the host reported stays for the caller.
TEST_F(DescriptorTest, OwnersCloseOnEveryPathAndKeepTheFirstError)
{
    // This is the same setup as the reader test above: a flag that is read as an integer.
    Descriptor played;
    played.items = {DescriptorItem::Flag(kKey, true)};
    block.descriptor = descriptors.NewHandle(played);
    {
        DescriptorKeyID keys[] = {kKey, 0};
        DescriptorReader reader(&block, procs, keys);
        ASSERT_TRUE(reader.IsOpen());
        DescriptorKeyID key = 0;
        ASSERT_TRUE(reader.NextKey(key));
        int32_t value = 0;
        // The reader is not closed by hand; leaving the scope closes it, as the checks after the
        // block show.
        EXPECT_EQ(reader.GetInteger(value), pihost::errWrongDescriptorType);
    }
    EXPECT_EQ(descriptors.OpenReaders(), 0u);
    EXPECT_EQ(block.descriptor, nullptr); // consumed

    {
        DescriptorWriter writer(&block, procs);
        ASSERT_TRUE(writer.IsOpen());
        ScopedHostHandle notADescriptor(procs, handles.FromBytes({'x'}));
        // The refused put is recorded as the writer's first error, and the later successful put
        // does not replace it.
        const OSErr refused = writer.PutObject(kKey, hostapi::FourCC("RGBC"), notADescriptor);
        EXPECT_NE(refused, noErr);
        EXPECT_EQ(writer.PutInteger(kKey, 1), noErr);
        EXPECT_EQ(writer.FirstError(), refused);
    }
    EXPECT_EQ(descriptors.OpenWriters(), 0u);
    // The handle suite is empty once both scopes have ended, including the handle the
    // ScopedHostHandle held.
    EXPECT_EQ(block.descriptor, nullptr); // nothing recorded
    EXPECT_EQ(handles.LiveCount(), 0u);
}

TEST_F(DescriptorTest, TextsTravelWithoutTerminatorAndAreCutToTheBuffer)
{
    // The 300-byte text handle holds the characters with no terminator. Reading it into 256 bytes
    // yields 255 characters and a terminator, and the handle stays with the caller.
    const std::string longText(300, 'p');
    Handle text = TextHandleFromString(procs, longText.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(handles.Size(text), 300);

    char buffer[256];
    std::memset(buffer, 'x', sizeof(buffer));
    StringFromTextHandle(procs, text, buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer), std::string(255, 'p'));
    EXPECT_TRUE(handles.Owns(text)); // not released
    handles.Dispose(text);

    Handle empty = TextHandleFromString(procs, "");
    EXPECT_EQ(handles.Size(empty), 0);
    handles.Dispose(empty);

    // Text longer than 32767 bytes is cut to exactly 32767 in the handle.
    const std::string huge(40000, 'h');
    Handle capped = TextHandleFromString(procs, huge.c_str());
    EXPECT_EQ(handles.Size(capped), 32767);
    handles.Dispose(capped);

    std::memset(buffer, 'x', sizeof(buffer));
    // A null handle yields an empty string; at least the first two bytes of the buffer come back
    // zero.
    StringFromTextHandle(procs, nullptr, buffer, sizeof(buffer));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '\0');
}

TEST_F(DescriptorTest, OnlyDisplayCountsAsADialogRequest)
{
    // Only plugInDialogDisplay counts as a request to show the dialog; the don't-display and
    // silent values do not.
    for (int16_t playInfo : {plugInDialogDontDisplay, plugInDialogDisplay, plugInDialogSilent}) {
        block.playInfo = playInfo;
        EXPECT_EQ(IsDialogRequested(&block), playInfo == plugInDialogDisplay) << playInfo;
    }
}

} // namespace
