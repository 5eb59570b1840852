/*
 * Drives the frame animation with a fake clock and compares its rectangle after each call. Set
 * chooses the two rectangles, direction, step and interval; StepAndDraw then moves on when enough
 * time has passed. The clock is a global shared by the tests and only moves when they move it.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/TickCount.h"
#include "scene/CHudFrameAnim.h"

namespace {

std::uint32_t g_now = 1000;
std::uint32_t FakeTicks() { return g_now; }

class CHudFrameAnimTest : public testing::Test {
protected:
    void SetUp() override { former = platform::SetTickSource(FakeTicks); }
    void TearDown() override { platform::SetTickSource(former); }

    // The rectangle after each call, one call a millisecond.
    static std::vector<HudRect> Run(CHudFrameAnim& frame, int calls) {
        std::vector<HudRect> drawn;
        for (int i = 0; i < calls; ++i) {
            ++g_now;
            frame.StepAndDraw(nullptr, 0xFFF799);
            drawn.push_back(frame.m_rcCurrent);
        }
        return drawn;
    }

    platform::TickSource former = nullptr;
    const HudRect outer{20, 20, 780, 580}, inner{380, 280, 420, 320};
};

}  // namespace

TEST_F(CHudFrameAnimTest, StartsIdleWithItsDefaults) {
    CHudFrameAnim frame(nullptr);
    EXPECT_EQ(frame.m_nFrame, -1);
    EXPECT_EQ(frame.m_nMode, 1);
    EXPECT_EQ(frame.m_nStep, 1);
    EXPECT_EQ(frame.m_dwInterval, 15u);
}

TEST_F(CHudFrameAnimTest, ClosesAndOpensInFourteenStepsThenTheEndRectangleOnce) {
    struct Case {
        int mode;
        HudRect start, end;
        int sign;  // how the edges move: +1 inwards
    };
    for (const Case& c : {Case{1, outer, inner, 1}, Case{2, inner, outer, -1}}) {
        CHudFrameAnim frame(nullptr);
        frame.Set(outer, inner, c.mode, 20, 1);
        EXPECT_EQ(frame.m_rcCurrent, c.start);
        const std::vector<HudRect> drawn = Run(frame, 15);
        // The first call shows the start rectangle unmoved. The height decides the length: top has
        // 280 - 20 = 260 to go, 13 moves of 20, so 14 rectangles are drawn. The left edge has 360
        // to go and is still 100 short, and the fifteenth call jumps to the end rectangle.
        for (int k = 0; k < 14; ++k) {
            const int d = 20 * k * c.sign;
            EXPECT_EQ(drawn[k], (HudRect{c.start.left + d, c.start.top + d, c.start.right - d, c.start.bottom - d}))
                << "mode " << c.mode << " step " << k;
        }
        EXPECT_EQ(drawn[14], c.end);
        EXPECT_EQ(frame.m_nFrame, -1) << "idle after the last rectangle";
        EXPECT_EQ(Run(frame, 3).back(), c.end);
    }
}

TEST_F(CHudFrameAnimTest, ACallSoonerThanTheIntervalKeepsTheRectangle) {
    CHudFrameAnim frame(nullptr);
    frame.Set(outer, inner, 1, 20, 15);
    g_now = 5000;
    frame.StepAndDraw(nullptr, 0);
    frame.StepAndDraw(nullptr, 0);  // the same millisecond: the first step is drawn again
    EXPECT_EQ(frame.m_nFrame, 1);
    g_now += 14;
    frame.StepAndDraw(nullptr, 0);
    EXPECT_EQ(frame.m_nFrame, 1);
    EXPECT_EQ(frame.m_rcCurrent, outer);
    // A step is due at exactly 15 ms, not only after it.
    g_now += 1;
    frame.StepAndDraw(nullptr, 0);
    EXPECT_EQ(frame.m_rcCurrent, (HudRect{40, 40, 760, 560}));
}
