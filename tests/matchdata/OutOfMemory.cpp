/*
 * Makes allocations of one chosen size fail during loading and checks what the player keeps. Each
 * test writes its log first, then sets the allowance and the size just before Serialize and clears
 * the size right after it. Choosing the size of a cycle record aims the failure at the records and
 * leaves allocations of other sizes alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "LogBuilder.h"
#include "matchdata/TLogPlayerV1.h"
#include "support/MessageBoxRecorder.h"

// This program replaces the global allocator so that a test can make the allocation of one
// size fail after a number of successful ones.
namespace {

std::size_t g_failSize = 0;
int g_allowed = 0;

void* Allocate(std::size_t size) {
    // The size is compared first, so other requests do not use up the allowance. With g_allowed at
    // 2, two matching requests succeed and the third throws, as do later ones until g_failSize is
    // cleared.
    if (g_failSize != 0 && size == g_failSize && g_allowed-- <= 0) throw std::bad_alloc();
    // malloc(0) may return null, which would be taken for exhaustion, so at least one byte is
    // requested.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Memory from either form of new comes from malloc, so each form of delete has to hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(OutOfMemory, OwnLogKeepsTheCyclesReadSoFar) {
    logbuilder::LogWriter w;
    w.Bytes("LOG", 3);
    w.ar().WriteString("L");
    w.ar().WriteString("R");
    w.ar().WriteInt32(5);
    for (int i = 0; i < 5; ++i) {
        w.ar().WriteString("m");
        w.ar().WriteUInt8(0);
        w.ar().WriteUInt8(i == 1 ? TLogPlayerV1::kNoRecord : 2);
        // The numbers follow for cycle 1 too, although it gets no record.
        for (int v = 0; v < 2 + 4 * kPositions; ++v) w.ar().WriteInt16(static_cast<std::int16_t>(i));
    }
    auto player = std::make_unique<TLogPlayerV1>(nullptr);
    auto ar = w.Reader();
    MessageBoxRecorder boxes;
    g_allowed = 2;  // cycles 0 and 2 get their records, cycle 3 does not
    g_failSize = sizeof(CycleRecordV1);
    player->Serialize(*ar);
    g_failSize = 0;
    // Cycle 1 uses none of the allowance but still counts, so cycles 0, 1 and 2 remain.
    EXPECT_EQ(player->GetCount(), 3);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Not enough memory to load complete logfile\n");
    EXPECT_NE(player->GetRecord(2), nullptr);
    EXPECT_EQ(player->GetRecord(3), nullptr);
    EXPECT_GT(ar->Remaining(), 0u);  // nothing more was read
}

TEST(OutOfMemory, ShowsThatCannotBeStoredAreSkipped) {
    logbuilder::LogWriter w;
    for (unsigned t = 1; t <= 4; ++t) w.RawShow(logbuilder::V1Show(t));
    auto player = std::make_unique<TLogPlayerV1>(nullptr);
    auto ar = w.Reader();
    // The first show is stored. The other three fail without an exception leaving Serialize and
    // without adding to the count.
    g_allowed = 1;
    g_failSize = sizeof(CycleRecordV1);
    player->Serialize(*ar);
    g_failSize = 0;
    EXPECT_EQ(player->GetCount(), 1);
    EXPECT_NE(player->GetRecord(0), nullptr);
}
