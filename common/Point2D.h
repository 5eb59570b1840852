#pragma once

namespace platform {
class Archive;
}

// A point on the pitch (field metres) or on the stadium's ground plane. Single-precision
// fields, double-precision arithmetic. A plain value of two floats: nothing derives from it,
// and every player state of the match store holds one.
class CPoint2D {
public:
    CPoint2D() = default;
    CPoint2D(float x, float y) : x(x), y(y) {}

    void Serialize(platform::Archive& ar);
    void SetX(float value) { x = value; }
    void SetY(float value) { y = value; }

    static double Distance(const CPoint2D& a, const CPoint2D& b);
    // Heading from one point to the other in degrees, 0..360, counter-clockwise from +x.
    static double AngleTo(const CPoint2D& from, const CPoint2D& to);
    static CPoint2D Difference(const CPoint2D& a, const CPoint2D& b);

    float x = 0.0f;
    float y = 0.0f;
};
static_assert(sizeof(CPoint2D) == 2 * sizeof(float));

// 180/pi rounded to single precision, used as a double.
inline constexpr double kDegreesPerRadian = static_cast<double>(57.29578f);

// Heading of (dx, dy) with length d, degrees in 0..360 (NaN when d is 0).
double HeadingDegrees(double dx, double dy, double d);
