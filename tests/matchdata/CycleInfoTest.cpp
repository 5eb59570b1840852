/*
 * Checks the text a cycle record gives for its play mode and its messages. Names are asked of a
 * record standing alone, while the current message goes through a store, which finds the record at
 * its cursor.
 */
#include <string>

#include <gtest/gtest.h>

#include "matchdata/CLog3DManager.h"

TEST(CCycleInfo, PlayModeNamesFollowTheServersOrderAndNumberTheRest) {
    struct Case {
        int mode;
        const char* name;
    };
    // Mode 0 has an empty name, names run up to 51, and numbers outside that range come back as
    // decimal text. The lowest int is written as a subtraction because 2147483648 does not fit in
    // an int.
    const Case cases[] = {{0, ""},
                          {1, "Before kick off"},
                          {3, "Playing on"},
                          {6, "Kick in left"},
                          {14, "Goal left"},
                          {16, "Drop_ball"},
                          {21, "First half over"},
                          {23, "Human judge"},
                          {28, "Foul multiple_attack left"},
                          {32, "Back_pass left"},
                          {35, "Free_kick_fault right"},
                          {36, "Catch fault left"},
                          {38, "Indirect free kick left"},
                          {41, "Penalty setup right"},
                          {46, "Penalty miss left"},
                          {49, "Penalty score right"},
                          {51, "Illegal defense right"},
                          {52, "52"},
                          {127, "127"},
                          {-1, "-1"},
                          {-2147483647 - 1, "-2147483648"}};
    for (const Case& c : cases) {
        CCycleInfo info;
        info.m_nPlayMode = c.mode;
        // Gives the call room for the digits of a mode without a name. The longest, -2147483648,
        // needs 12 bytes with its terminator.
        CCycleInfo::PlayModeNumber number;
        EXPECT_STREQ(info.GetPlayModeName(number), c.name) << "mode " << c.mode;
        EXPECT_EQ(info.m_nPlayMode, c.mode) << "the stored mode is left as it came";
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
    for (const Case& c : {Case{5, "hello"}, Case{0, ""}, Case{6, ""}, Case{-3, ""}, Case{20000, ""}}) {
        // Setting the cursor directly creates no cycle. Cycle 0 exists without a message, 6 was
        // never created, and -3 and 20000 are out of range; all four must give an empty text.
        store.m_nCursor = c.cursor;
        EXPECT_EQ(store.GetCurrentMessage(), c.message) << "cycle " << c.cursor;
    }
    CCycleInfo* info = store.GetCycleInfo(5);
    std::string copy = info->GetMessage();
    copy += "!";
    EXPECT_EQ(info->m_strMessage, "hello") << "a copy";
}
