/*
 * Plane geometry computed in double precision from float fields, plus storage of a point as x then
 * y.
 */
#include "common/Point2D.h"

#include <cmath>

#include "platform/Archive.h"

double HeadingDegrees(double dx, double dy, double d) {
    // The arcsine only covers -90 to 90, so the signs choose the quadrant. With d = 5, (3, 4)
    // gives 53.13, (-3, 4) gives 126.87 by arccosine, (-3, -4) gives 53.13 + 180 = 233.13 and (3,
    // -4) gives -53.13 + 360 = 306.87.
    const double a = std::asin(dy / d) * kDegreesPerRadian;
    if (dx >= 0) return dy >= 0 ? a : a + 360.0;
    return dy >= 0 ? std::acos(dx / d) * kDegreesPerRadian : std::fabs(a) + 180.0;
}

void CPoint2D::Serialize(platform::Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteFloat(x);
        ar.WriteFloat(y);
    } else {
        x = ar.ReadFloat();
        y = ar.ReadFloat();
    }
}

double CPoint2D::Distance(const CPoint2D& a, const CPoint2D& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

double CPoint2D::AngleTo(const CPoint2D& from, const CPoint2D& to) {
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    return HeadingDegrees(dx, dy, Distance(from, to));
}

CPoint2D CPoint2D::Difference(const CPoint2D& a, const CPoint2D& b) {
    return CPoint2D(static_cast<float>(static_cast<double>(a.x) - b.x),
                    static_cast<float>(static_cast<double>(a.y) - b.y));
}
