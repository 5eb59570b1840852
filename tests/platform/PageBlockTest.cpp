#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "platform/PageBlock.h"

// Committed pages read as zero and take writes; a block commits in whole pages, never past
// its end, and never less than it committed before.
TEST(PageBlock, CommitsWholePagesOfZeroes) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(platform::PageBlock::Reserve(0), nullptr);
    auto block = platform::PageBlock::Reserve(10 * page + 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Size(), 11 * page);
    EXPECT_EQ(block->Committed(), 0u);
    const struct {
        std::size_t bytes, committed;
        bool ok;
    } steps[] = {{10, page, true}, {3 * page, 3 * page, true}, {page, 3 * page, true}, {11 * page + 1, 3 * page, false}, {11 * page, 11 * page, true}};
    for (const auto& s : steps) {
        EXPECT_EQ(block->Commit(s.bytes), s.ok) << s.bytes;
        EXPECT_EQ(block->Committed(), s.committed) << s.bytes;
    }
    auto* bytes = static_cast<unsigned char*>(block->Data());
    for (std::size_t i = 0; i < block->Size(); i += 997) ASSERT_EQ(bytes[i], 0) << i;
    std::memset(bytes, 0xAB, block->Size());
    EXPECT_EQ(bytes[block->Size() - 1], 0xAB);
}
