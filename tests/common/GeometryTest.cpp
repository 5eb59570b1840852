/*
 * Checks point headings and distances, the point-in-triangle test and the bytes that boxes write
 * to an archive. Headings come out in degrees from 0 up to but not including 360, and two points
 * at the same position have none, which shows as NaN. Each test builds its own values, so the
 * tests share no state and run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/Box.h"
#include "common/Triangle2D.h"
#include "platform/Archive.h"

TEST(CPoint2D, AngleToTable) {
    struct Case {
        float x, y;
        double expected;
    } cases[] = {
        {1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {-1, -1, 225}, {1, 1, 45}, {-1, 1, 135},
    };
    const CPoint2D origin;
    for (const auto& c : cases) {
        EXPECT_NEAR(CPoint2D::AngleTo(origin, CPoint2D(c.x, c.y)), c.expected, 1e-4) << c.x << "," << c.y;
    }
    // The heading is atan(-0.001), about -0.057 degrees, which has to come out wrapped as about
    // 359.943 and not as 360 or a negative number.
    const double nearFull = CPoint2D::AngleTo(origin, CPoint2D(1, -0.001f));
    EXPECT_LT(nearFull, 360.0);
    EXPECT_GT(nearFull, 359.9);
    EXPECT_TRUE(std::isnan(CPoint2D::AngleTo(origin, origin)));
}

TEST(CPoint3D, DistanceAndHeadingIgnoreHeightForHeading) {
    const CPoint3D a(0, 0, 0);
    EXPECT_NEAR(CPoint3D::AngleTo(a, CPoint3D(1, 50, 1)), 45.0, 1e-4);
    // Only the height differs, so there is no direction on the ground and the heading is NaN
    // although the points are 7 apart.
    EXPECT_TRUE(std::isnan(CPoint3D::AngleTo(a, CPoint3D(0, 7, 0))));
    EXPECT_DOUBLE_EQ(CPoint3D::Distance(a, CPoint3D(2, 3, 6)), 7.0);
    EXPECT_DOUBLE_EQ(CPoint2D::Distance(CPoint2D(1, 1), CPoint2D(4, 5)), 5.0);
}

TEST(CTriangle2D, IsInsideTable) {
    CTriangle2D t;
    t.A = CPoint2D(0, 0);
    t.B = CPoint2D(1000, 0);
    t.C = CPoint2D(500, 866);
    struct Case {
        float x, y;
        int expected;
    } cases[] = {
        {0, 0, 0},          // a corner: the direction to it is undefined
        {500, 288.67f, 1},  // centroid
        {500, 0, 1},        // on an edge
        {500, -0.5f, 1},    // within the tolerance band
        {500, -200, 0},
        {5000, 5000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(t.IsInside(CPoint2D(c.x, c.y)), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(CTriangle2D().IsInside(CPoint2D(1, 1)), 0);
    EXPECT_EQ(CTriangle2D().IsInside(CPoint2D(0, 0)), 0);
}

TEST(Geometry, ArchiveLayouts) {
    CBox3D box;
    box.min = CPoint3D(-1.5f, 2.25f, 1e-30f);
    box.max = CPoint3D(3.4028235e38f, -0.0f, 7.0f);
    CBox2D flat;
    flat.first = CPoint2D(1, 2);
    flat.second = CPoint2D(3, 4);
    auto out = platform::Archive::ToMemory("x");
    box.Serialize(*out);
    flat.Serialize(*out);
    // Six floats for the 3D box and four for the flat one, with no header in front.
    ASSERT_EQ(out->Bytes().size(), 24u + 16u);
    float third;
    std::memcpy(&third, out->Bytes().data() + 8, 4);
    EXPECT_EQ(third, 1e-30f);  // min z is the third field
    const float corners[] = {1, 2, 3, 4};  // each point x then y, nothing else
    EXPECT_EQ(std::memcmp(out->Bytes().data() + 24, corners, sizeof corners), 0);

    auto in = platform::Archive::FromMemory(out->Bytes(), "x");
    CBox3D back;
    CBox2D flatBack;
    back.Serialize(*in);
    flatBack.Serialize(*in);
    // Comparing bytes tells the -0.0 in max from 0.0, which a float comparison would treat as
    // equal.
    EXPECT_EQ(std::memcmp(&back.min, &box.min, sizeof box.min), 0);
    EXPECT_EQ(std::memcmp(&back.max, &box.max, sizeof box.max), 0);
    EXPECT_EQ(flatBack.second.y, 4.0f);
}
