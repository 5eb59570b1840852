/*
 * Distances use all three axes; headings treat z as the plane's second axis.
 */
#include "common/Point3D.h"

#include <cmath>

#include "common/Point2D.h"

double CPoint3D::Distance(const CPoint3D& a, const CPoint3D& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double dz = static_cast<double>(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double CPoint3D::AngleTo(const CPoint3D& from, const CPoint3D& to) {
    const double dx = static_cast<double>(to.x) - from.x;
    const double dz = static_cast<double>(to.z) - from.z;
    // The length leaves out height as well; a full 3D length would shrink the ratios and bend the
    // angle.
    return HeadingDegrees(dx, dz, std::sqrt(dx * dx + dz * dz));
}
