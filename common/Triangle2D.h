#pragma once

#include "common/Point2D.h"

// Three corners with a point-inside test by the sum of the angles the corners subtend.
class CTriangle2D {
public:
    // 1 when p lies in the triangle (or within a thin band outside an edge), else 0.
    int IsInside(const CPoint2D& p) const;

    CPoint2D A;
    CPoint2D B;
    CPoint2D C;
};
