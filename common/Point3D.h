#pragma once

// A point of the 3D stadium world; y is the height. The default constructor leaves the
// coordinates unset: an owner that needs a defined start assigns one.
class CPoint3D {
public:
    CPoint3D() {}  // NOLINT: deliberately uninitialised
    CPoint3D(float x, float y, float z) : x(x), y(y), z(z) {}
    CPoint3D(const CPoint3D&) = default;
    CPoint3D& operator=(const CPoint3D& other) = default;

    static double Distance(const CPoint3D& a, const CPoint3D& b);
    // Heading in the x-z plane, degrees 0..360; the heights play no part.
    static double AngleTo(const CPoint3D& from, const CPoint3D& to);

    float x;
    float y;
    float z;
};
