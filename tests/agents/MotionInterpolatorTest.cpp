/*
 * Checks how positions are filled in between samples that arrive at uneven times. Each test feeds
 * samples through a fake clock and then asks for frames at a given frame rate. The first sample
 * only sets a starting point, and the second gives a stretch that is covered in one mean interval.
 */
#include <gtest/gtest.h>

#include "AgentTestSupport.h"
#include "agents/CMotionInterpolator.h"

namespace {

// An interpolator fed by a hand-driven clock: each sample comes after the given pause.
class Fed {
public:
    Fed& Sample(float x, float y, float z, std::uint32_t afterMs = 100) {
        // The clock has to move before the sample is added, since the interpolator takes the
        // interval from the time of arrival.
        clock.Advance(afterMs);
        m.AddSample(CPoint3D(x, y, z));
        return *this;
    }

    FakeClock clock;
    CMotionInterpolator m;
};

}  // namespace

TEST(MotionInterpolator, NothingMovesBeforeTheSecondSample) {
    Fed f;
    CMotionInterpolator& m = f.m;
    CPoint3D out(-1, -1, -1);
    EXPECT_EQ(m.Interpolate(50, out), 0);
    f.Sample(5, 128.5f, 5);
    EXPECT_EQ(m.m_dInterval, 100.0);
    EXPECT_EQ(m.Interpolate(50, out), 0);
    // A call that returns 0 leaves the output untouched.
    EXPECT_EQ(out.x, -1.0f);
}

TEST(MotionInterpolator, TravelsTheStretchInOneMeanInterval) {
    Fed f;
    CMotionInterpolator& m = f.m;
    f.Sample(0, 128.5f, 0);
    f.Sample(10, 128.5f, 0);
    EXPECT_EQ(m.m_dInterval, 100.0);
    CPoint3D out;
    // At 50 frames a second a frame lasts 20 ms, so the interval of 100 ms holds five steps of 10
    // / 5 = 2. The sixth call stays at the end and still returns 1.
    for (float x : {2.0f, 4.0f, 6.0f, 8.0f, 10.0f, 10.0f}) {
        ASSERT_EQ(m.Interpolate(50, out), 1);
        EXPECT_NEAR(out.x, x, 1e-4);
        EXPECT_NEAR(out.z, 0.0, 1e-4);
        EXPECT_EQ(out.y, 128.5f);
    }
}

TEST(MotionInterpolator, MeanIntervalMovesHalfWayToTheLatest) {
    Fed f;
    CMotionInterpolator& m = f.m;
    f.Sample(0, 0, 0);
    f.Sample(1, 0, 0, 5100);
    // Half way from 100 to 5100 is 2600. The next pauses of 100 ms then bring it to (2600 + 100) /
    // 2 = 1350, and so on.
    EXPECT_EQ(m.m_dInterval, 2600.0);
    for (double expected : {1350.0, 725.0, 412.5}) {
        f.Sample(1, 0, 0);
        EXPECT_EQ(m.m_dInterval, expected);
    }
}

TEST(MotionInterpolator, RepeatedSampleKeepsHeadingAndRests) {
    Fed f;
    CMotionInterpolator& m = f.m;
    f.Sample(0, 7, 0);
    f.Sample(0, 7, -6);
    EXPECT_NEAR(m.m_dHeading, 270.0, 1e-4);
    CPoint3D out;
    ASSERT_EQ(m.Interpolate(50, out), 1);
    EXPECT_NEAR(out.x, 0.0, 1e-4);
    // One of five steps along 6 units is 1.2.
    EXPECT_NEAR(out.z, -1.2, 1e-4);
    f.Sample(0, 7, -6);
    // The stretch is measured from sample to sample: it is 0 although the last frame had only
    // reached -1.2. With no direction to derive, the old heading stays.
    EXPECT_EQ(m.m_dDistance, 0.0);
    EXPECT_NEAR(m.m_dHeading, 270.0, 1e-4);
    EXPECT_EQ(m.Interpolate(50, out), 0);
}

TEST(MotionInterpolator, FrameRateZeroCompletesAtOnce) {
    Fed f;
    CMotionInterpolator& m = f.m;
    f.Sample(0, 0, 0);
    f.Sample(3, 0, 4);
    CPoint3D out;
    // With no frame length to divide by, the whole stretch is covered in one call.
    ASSERT_EQ(m.Interpolate(0, out), 1);
    EXPECT_EQ(out.x, 3.0f);
    EXPECT_EQ(out.z, 4.0f);
}

TEST(MotionInterpolator, ResetHalfWayStartsAfresh) {
    Fed f;
    CMotionInterpolator& m = f.m;
    f.Sample(0, 0, 0);
    f.Sample(10, 0, 0);
    CPoint3D out;
    m.Interpolate(50, out);
    m.Reset();
    EXPECT_EQ(m.m_dInterval, CMotionInterpolator::kNoSample);
    EXPECT_EQ(m.m_Previous.x, 10.0f);
    EXPECT_EQ(m.Interpolate(50, out), 0);
    f.Sample(50, 0, 0);
    // The first sample after a reset replaces the old starting point, so there is no glide from 10
    // to 50.
    EXPECT_EQ(m.m_Previous.x, 50.0f);
    EXPECT_EQ(m.Interpolate(50, out), 0);
    f.Sample(60, 0, 0);
    ASSERT_EQ(m.Interpolate(50, out), 1);
    // The interval began again at 100, giving 50 + 10 / 5 = 52.
    EXPECT_NEAR(out.x, 52.0, 1e-4);
}
