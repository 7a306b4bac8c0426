// The main dialog's rules without a window: the depth field's correction, the number a
// slider movement gives the field, and what OK stores.
#include <gtest/gtest.h>

#include <iterator>

#include "sarvel/SarvelDialogRules.h"

namespace {

// The field number is read as a signed 32-bit value and clamped to 1..300. For example, 0x80000000
// reads as -2147483648 and gives 1. In every case here, the field is rewritten exactly when the
// depth differs from the number typed, as with 0 becoming 1.
TEST(SarvelDialogRules, DepthFieldCorrection)
{
    const struct Case {
        const char* name;
        uint32_t fieldNumber;
        int32_t depth;
        bool rewritesField;
    } cases[] = {
        {"empty or no number", 0, 1, true},
        {"lowest depth", 1, 1, false},
        {"default", 256, 256, false},
        {"highest depth", 300, 300, false},
        {"one too many", 301, 300, true},
        {"typed 500", 500, 300, true},
        {"largest signed number", 0x7FFFFFFF, 300, true},
        {"2^31 and above count as negative", 0x80000000, 1, true},
        {"3000000000 counts as negative", 3000000000u, 1, true},
        {"all bits set is -1", 0xFFFFFFFF, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DepthCorrection corrected = CorrectDepthField(c.fieldNumber);
        EXPECT_EQ(corrected.depth, c.depth);
        EXPECT_EQ(corrected.rewritesField, c.rewritesField);
    }
}

TEST(SarvelDialogRules, ScrollCodes)
{
    using Source = SliderFieldSource;
    const Source expected[] = {
        Source::SliderPosition, Source::SliderPosition, Source::SliderPosition, // line up/down, page up
        Source::SliderPosition,                                                 // page down
        Source::ThumbPosition, Source::ThumbPosition,                           // released, dragged
        Source::SliderPosition, Source::SliderPosition, Source::SliderPosition, // home, end, end of tracking
        Source::None,
    };
    // Each scroll code from 0 to 9 indexes the table. Codes 4 and 5 take the thumb position, and
    // code 9 gives no source. Codes past the table, such as 0xFFFF, also give none.
    for (uint32_t code = 0; code < std::size(expected); ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(FieldSourceForScroll(code), expected[code]);
    }
    EXPECT_EQ(FieldSourceForScroll(0xFFFF), Source::None);
}

// The box gives 'W' when checked and 'B' otherwise. The field number is cut to 16 bits without the
// 1..300 clamp: 70000 − 65536 = 4464, and 65535 reads back as -1.
TEST(SarvelDialogRules, OkStoresTheBoxAndTheFieldInSixteenBits)
{
    const struct Case {
        const char* name;
        bool isWhiteBoxChecked;
        uint32_t fieldNumber;
        char paintRemainder;
        int16_t maxDepth;
    } cases[] = {
        {"defaults", false, 256, 'B', 256},
        {"box on", true, 1, 'W', 1},
        {"kept in 16 bits", false, 70000, 'B', 4464},
        {"65535 reads back as -1", true, 65535, 'W', -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SarvelSettings params;
        // These start values differ from every case, so the test shows both fields are overwritten
        // while reservedByte keeps its 9.
        params.paintRemainder = 'W';
        params.maxDepth = 77;
        params.reservedByte = 9;
        StoreConfirmedSettings(params, c.isWhiteBoxChecked, c.fieldNumber);
        SarvelSettings expected;
        expected.paintRemainder = c.paintRemainder;
        expected.maxDepth = c.maxDepth;
        expected.reservedByte = 9;
        EXPECT_EQ(params, expected);
    }
}

} // namespace
