// The host's descriptor procedures are as strict as a real host's: keys handed out are
// struck from the filter's expected-key list, pinned reads report a value they had to move,
// and closing a reader reports the last read error.
#include <gtest/gtest.h>

#include "host/CurrentHost.h"
#include "host/DescriptorSuite.h"
#include "host/HandleSuite.h"
#include "hostapi/FourCC.h"

namespace {

using pihost::Descriptor;
using pihost::DescriptorItem;
using hostapi::FourCC;

// Each test gets its own handle and descriptor suites, with the current host pointed at both.
// Members initialise in declaration order, so handles exists before descriptors takes it, and read
// binds to the procs of a suite already built.
class DescriptorSuiteTest : public ::testing::Test {
protected:
    // Disposes any handle from an earlier Open before making a new one, so a test may open twice
    // with only one handle alive. keys may be null, for no expected list.
    PIReadDescriptor Open(const Descriptor& descriptor, DescriptorKeyID* keys = nullptr)
    {
        handles.Dispose(handle);
        handle = descriptors.NewHandle(descriptor);
        return read.openReadDescriptorProc(handle, keys);
    }
    void TearDown() override
    {
        // The handle is disposed first or LiveCount would count it. OpenReaders being 0 means
        // every test must close each reader it opens.
        handles.Dispose(handle);
        EXPECT_EQ(descriptors.OpenReaders(), 0u);
        EXPECT_EQ(handles.LiveCount(), 0u);
    }

    pihost::HandleSuite handles;
    pihost::DescriptorSuite descriptors{handles};
    pihost::ScopedCurrentHost host{&handles, &descriptors};
    const ReadDescriptorProcs& read = *descriptors.ReadProcs();
    Handle handle = nullptr;
};

TEST_F(DescriptorSuiteTest, KeysHandedOutAreStruckFromTheExpectedList)
{
    Descriptor d;
    d.items = {DescriptorItem::Integer(FourCC("Tlrn"), 1), DescriptorItem::Integer(FourCC("Xtra"), 2),
               DescriptorItem::Flag(FourCC("RanD"), true)};
    // A zero-ended list. RanD and Tlrn come in a different order from the descriptor, JoiN is
    // absent from the descriptor, and Xtra is not listed.
    DescriptorKeyID keys[] = {FourCC("RanD"), FourCC("Tlrn"), FourCC("JoiN"), 0};
    PIReadDescriptor reader = Open(d, keys);
    ASSERT_NE(reader, nullptr);
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    int32_t flags = -1;
    // Keys come in descriptor order, so Tlrn comes first though RanD heads the list.
    ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
    EXPECT_EQ(key, FourCC("Tlrn"));
    EXPECT_EQ(type, typeInteger);
    EXPECT_EQ(flags, 0);
    // Struck as soon as it is handed out; the others wait their turn.
    EXPECT_EQ(keys[1], typeNull);
    EXPECT_EQ(keys[0], FourCC("RanD"));
    // Drains Xtra and RanD.
    while (read.getKeyProc(reader, &key, &type, &flags)) {
    }
    // A key the list does not expect strikes nothing; one the descriptor lacks stays.
    const DescriptorKeyID after[] = {typeNull, typeNull, FourCC("JoiN"), 0};
    EXPECT_TRUE(std::equal(std::begin(keys), std::end(keys), std::begin(after)));
    EXPECT_EQ(read.closeReadDescriptorProc(reader), noErr);
}

TEST_F(DescriptorSuiteTest, PinnedReadsReportAValueTheyMovedAndClosingReportsItAgain)
{
    DescriptorItem number;
    number.key = FourCC("Rato");
    number.type = typeFloat;
    number.number = 2.5;
    Descriptor d;
    // Against 0..100, 150 is pinned to 100 and reported as coerced while 20 passes. Against 3..4,
    // 2.5 is moved up to 3.
    d.items = {DescriptorItem::Integer(FourCC("Tlrn"), 150), DescriptorItem::Integer(FourCC("FlgS"), 20), number};
    PIReadDescriptor reader = Open(d);
    DescriptorKeyID key;
    DescriptorTypeID type;
    int32_t flags, value = 0;

    ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
    EXPECT_EQ(read.getPinnedIntegerProc(reader, 0, 100, &value), pihost::coercedParamErr);
    EXPECT_EQ(value, 100);
    ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
    EXPECT_EQ(read.getPinnedIntegerProc(reader, 0, 100, &value), noErr);
    EXPECT_EQ(value, 20);
    ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
    const double low = 3, high = 4;
    double real = 0;
    EXPECT_EQ(read.getPinnedFloatProc(reader, &low, &high, &real), pihost::coercedParamErr);
    EXPECT_EQ(real, 3.0);
    // An integer read of the float item fails with the wrong type, and close then reports this
    // rather than the earlier coercions.
    EXPECT_EQ(read.getPinnedIntegerProc(reader, 0, 100, &value), pihost::errWrongDescriptorType);
    EXPECT_EQ(read.closeReadDescriptorProc(reader), pihost::errWrongDescriptorType) << "the last error";

    reader = Open(d);
    ASSERT_TRUE(read.getKeyProc(reader, &key, &type, &flags));
    // A fresh reader starts clean: 150 pinned to 5 in -5..5 is its only error, and close returns
    // it.
    EXPECT_EQ(read.getPinnedIntegerProc(reader, -5, 5, &value), pihost::coercedParamErr);
    EXPECT_EQ(read.closeReadDescriptorProc(reader), pihost::coercedParamErr);
}

} // namespace
