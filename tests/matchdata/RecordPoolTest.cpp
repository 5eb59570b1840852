#include <gtest/gtest.h>

#include <set>

#include "matchdata/RecordPool.h"
#include "matchdata/TLogPlayerV2.h"
#include "platform/PageBlock.h"
#include "platform/Sanitizers.h"

// Records come zeroed and apart, also after Clear has handed their room back, on pages that
// grow with them a block at a time.
TEST(RecordPool, RecordsComeZeroedAndApartAcrossClears) {
    RecordPool<CycleRecordV2> pool;
    EXPECT_EQ(pool.CommittedBytes(), 0u);
    for (int round = 0; round < 2; ++round) {
        std::set<CycleRecordV2*> seen;
        for (int i = 0; i < 500; ++i) {
            CycleRecordV2* r = pool.Allocate();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->playMode, 0) << round << " " << i;
            EXPECT_EQ(r->players[21].stamina, 0) << round << " " << i;
            EXPECT_EQ(r->time, 0) << round << " " << i;
            EXPECT_TRUE(seen.insert(r).second);
            r->playMode = 7;
            r->players[21].stamina = -1;
            r->time = 99;
        }
        EXPECT_EQ(pool.Count(), 500u);
        EXPECT_GE(pool.CommittedBytes(), 500 * sizeof(CycleRecordV2));
        EXPECT_LT(pool.CommittedBytes(), 500 * sizeof(CycleRecordV2) + platform::PageSlots::kBlockBytes);
        pool.Clear();
        EXPECT_EQ(pool.Count(), 0u);
    }
}

// The next pool takes the pages the last one left: records zeroed again, nothing committed anew.
TEST(RecordPool, TheNextPoolTakesTheLastOnesPages) {
    std::size_t committed = 0;
    {
        RecordPool<CycleRecordV2> first;
        for (int i = 0; i < 300; ++i) first.Allocate()->time = 5;
        committed = first.CommittedBytes();
    }
    const std::size_t total = platform::PageBlock::CommittedTotal();
    RecordPool<CycleRecordV2> next;
    EXPECT_EQ(next.CommittedBytes(), 0u);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(next.Allocate()->time, 0) << i;
    EXPECT_EQ(next.CommittedBytes(), committed);
    EXPECT_EQ(platform::PageBlock::CommittedTotal(), total);
}

#if TAVRINOX_ASAN
// The sanitizer watches the records: a write one byte past a record, even with the next one
// handed out, and a read of a record after Clear are reported.
TEST(RecordPoolDeathTest, TheSanitizerSeesOverrunsAndReadsAfterClear) {
    RecordPool<CycleRecordV2> pool;
    CycleRecordV2* record = pool.Allocate();
    ASSERT_NE(pool.Allocate(), nullptr);
    EXPECT_DEATH(reinterpret_cast<volatile char*>(record)[sizeof(CycleRecordV2)] = 1, "AddressSanitizer");
    pool.Clear();
    EXPECT_DEATH(static_cast<void>(reinterpret_cast<volatile char*>(record)[0]), "AddressSanitizer");
}
#endif
