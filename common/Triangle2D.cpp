/*
 * Finds out whether a point lies in a triangle by adding the angles under which it sees the three
 * pairs of corners: inside they make a full turn, outside they make less.
 */
#include "common/Triangle2D.h"

#include <cmath>

namespace {

// 2*pi rounded to single precision.
constexpr double kFullTurn = static_cast<double>(6.2831855f);
constexpr double kTolerance = 0.05;

CPoint2D UnitToward(const CPoint2D& p, const CPoint2D& corner) {
    const CPoint2D v = CPoint2D::Difference(p, corner);
    const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
    return CPoint2D(static_cast<float>(v.x / length), static_cast<float>(v.y / length));
}

double Dot(const CPoint2D& a, const CPoint2D& b) {
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y;
}

}  // namespace

int CTriangle2D::IsInside(const CPoint2D& p) const {
    const CPoint2D a = UnitToward(p, A);
    const CPoint2D b = UnitToward(p, B);
    const CPoint2D c = UnitToward(p, C);
    const double sum = std::acos(Dot(a, b)) +
                       std::acos(static_cast<double>(static_cast<float>(Dot(c, a)))) +
                       std::acos(static_cast<double>(static_cast<float>(Dot(c, b))));
    // If p is on a corner, its vector has length 0 and the division gives NaN; the finite check
    // then turns the sum into 0.
    return std::isfinite(sum) && std::fabs(sum - kFullTurn) <= kTolerance ? 1 : 0;
}
