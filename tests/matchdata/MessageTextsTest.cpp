#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matchdata/MessageTexts.h"

// The texts of many cycles, a few of them longer than a block, appended cycle after cycle as
// a log does, and once out of that order: every cycle reads back its own text, and after
// trimming the blocks hold the texts and nothing more but the one copy the late append left.
TEST(MessageTexts, EachCycleReadsBackItsTextAcrossBlocks) {
    constexpr int kCycles = 300;
    MessageTexts texts;
    std::vector<TextSpan> spans(kCycles);
    std::vector<std::string> expected(kCycles);
    std::size_t total = 0;
    for (int i = 0; i < kCycles; ++i) {
        const bool huge = i == 150 || i == 151;
        const int pieces = huge ? 150 : i % 7;
        for (int m = 0; m < pieces; ++m) {
            const std::string piece(huge ? 2000 : static_cast<std::size_t>(i * 37 % 900 + 1), static_cast<char>('a' + (i + m) % 26));
            ASSERT_TRUE(texts.Append(spans[i], piece));
            expected[i] += piece;
            total += piece.size();
        }
    }
    const std::size_t left = expected[10].size();
    ASSERT_TRUE(texts.Append(spans[10], "late"));
    expected[10] += "late";
    total += 4;
    texts.Trim();
    for (int i = 0; i < kCycles; ++i) EXPECT_EQ(texts.View(spans[i]), expected[i]) << "cycle " << i;
    EXPECT_EQ(texts.Size(), total + left);
    EXPECT_EQ(texts.Capacity(), texts.Size());
    EXPECT_GT(total, 4 * MessageTexts::kBlockSize);

    const MessageTexts copy(texts);
    texts.Clear();
    EXPECT_EQ(copy.View(spans[150]), expected[150]);
    EXPECT_EQ(texts.Size(), 0u);
}
