// Checks a filter's settings table for the mistakes a new row can bring: a field outside the
// record or over another, a scripted key the terminology does not declare (the host is never
// asked for it) or the other way round, two fields at one place of the written descriptor or
// behind one dialog control, and preferences lines with gaps.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "framework/SettingsValues.h"

inline void ExpectConsistentTable(const SettingsCodec& codec)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::set<DescriptorKeyID> keys;
    std::set<int> ranks;
    std::set<int32_t> controls;
    std::set<uint8_t> lines;
    bool hasIdentity = false;
    for (const SettingsField& field : codec) {
        SCOPED_TRACE(testing::Message() << "field at offset " << field.offset);
        const std::size_t width = settingsvalues::WidthOf(field);
        EXPECT_LE(field.offset + width, codec.recordSize);
        spans.push_back({field.offset, field.offset + width});
        hasIdentity = hasIdentity || field.identifies;
        if (field.key != 0) {
            EXPECT_TRUE(keys.insert(field.key).second);
            EXPECT_TRUE(ranks.insert(field.writeRank).second);
        }
        if (field.dialogControl != 0) {
            EXPECT_TRUE(controls.insert(field.dialogControl).second);
            EXPECT_LE(field.dialogMinimum, field.dialogMaximum);
        }
        if (field.prefsLine != 0)
            lines.insert(field.prefsLine);
    }
    EXPECT_TRUE(hasIdentity);

    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first) << "fields overlap at offset " << spans[i].first;

    std::set<DescriptorKeyID> declared;
    for (std::size_t i = 0; i < codec.termCount; ++i)
        declared.insert(codec.terms[i].key);
    EXPECT_EQ(keys, declared);

    // Lines 1 to n, none skipped.
    if (!lines.empty()) {
        EXPECT_EQ(std::size_t(*lines.rbegin()), lines.size());
    }
}
