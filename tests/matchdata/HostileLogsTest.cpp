/*
 * Loads logs with zero-length messages, and an archive of no bytes at all, through the store. The
 * former load normally but give no cycles; the latter ends in an end-of-file exception and leaves
 * the store empty and not loaded.
 */
#include <gtest/gtest.h>

#include "matchdata/CLog3DManager.h"
#include "platform/Archive.h"
#include "support/TestPaths.h"

// Files that once made a reader misbehave: each loads cleanly or is refused as damaged.

TEST(HostileLogs, ZeroLengthUlgMessageReadsAsEmptyText) {
    for (const char* name : {"hostile/log/ulg2-empty-message.rcg", "hostile/log/ulg3-empty-message.rcg",
                             "hostile/log/ulg2-empty-message-after-text.rcg"}) {
        auto ar = platform::Archive::Open(FixturePath(name), platform::Archive::Mode::Load);
        // The archive is dereferenced below, so a file that cannot be opened ends the test here.
        ASSERT_NE(ar, nullptr) << name;
        CLog3DManager store(nullptr);
        store.Serialize(*ar);
        EXPECT_EQ(store.m_nCount, 0) << name;
        EXPECT_EQ(store.GetCurrentMessage(), "") << name;
    }
}

TEST(HostileLogs, EmptyMemoryArchiveIsRefusedAsDamaged) {
    auto ar = platform::Archive::FromMemory({}, "empty-memory-archive.bin");
    CLog3DManager store(nullptr);
    EXPECT_THROW(store.Serialize(*ar), platform::ArchiveEndOfFile);
    EXPECT_EQ(store.m_nCount, 0);
    EXPECT_EQ(store.m_bLoaded, 0);
}
