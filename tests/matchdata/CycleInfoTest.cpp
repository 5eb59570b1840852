/*
 * Checks two lookups on a cycle's record: the name of its play mode, and the message found through
 * the store's cursor. The tests write the public fields directly and then call the getter, so no
 * log has to be loaded. The name lookup is also checked for what it does to the record.
 */
#include <string>

#include <gtest/gtest.h>

#include "matchdata/CLog3DManager.h"

TEST(CCycleInfo, PlayModeNamesFollowTheServersOrder) {
    struct Case {
        int mode;
        const char* name;
        int stored;  // the record's mode afterwards
    };
    // GetPlayModeName can change the record. A mode outside the known names, such as 36, -1 or
    // 1000, gives an empty name and is put back to 0, while 35 is still accepted and kept.
    const Case cases[] = {{0, "", 0},
                          {1, "Before kick off", 1},
                          {3, "Playing on", 3},
                          {6, "Kick in left", 6},
                          {14, "Goal left", 14},
                          {16, "Drop_ball", 16},
                          {21, "First half over", 21},
                          {23, "Human judge", 23},
                          {28, "Foul multiple_attack left", 28},
                          {32, "Back_pass left", 32},
                          {35, "Free_kick_fault right", 35},
                          {36, "", 0},
                          {-1, "", 0},
                          {1000, "", 0}};
    for (const Case& c : cases) {
        CCycleInfo info;
        info.m_nPlayMode = c.mode;
        EXPECT_STREQ(info.GetPlayModeName(), c.name) << "mode " << c.mode;
        EXPECT_EQ(info.m_nPlayMode, c.stored) << "mode " << c.mode;
    }
}

TEST(CCycleInfo, MessagesOfTheRecordAndOfTheCurrentCycle) {
    CLog3DManager store(nullptr);
    ASSERT_EQ(store.EnsureCycle(5, 0), 1);
    store.GetCycleInfo(5)->SetMessage(1, "hello");
    struct Case {
        int cursor;
        std::string message;
    };
    // Only cycle 5 was given a text, so cursors before it, after it, below zero and far beyond the
    // end must read as empty.
    for (const Case& c : {Case{5, "hello"}, Case{0, ""}, Case{6, ""}, Case{-3, ""}, Case{20000, ""}}) {
        store.m_nCursor = c.cursor;
        EXPECT_EQ(store.GetCurrentMessage(), c.message) << "cycle " << c.cursor;
    }
    CCycleInfo* info = store.GetCycleInfo(5);
    std::string copy = info->GetMessage();
    copy += "!";
    EXPECT_EQ(info->m_strMessage, "hello") << "a copy";
}
