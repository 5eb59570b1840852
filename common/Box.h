/*
 * Boxes in the plane and in space, with virtual serialization that a derived box can extend.
 */
#pragma once

#include "common/Point2D.h"
#include "common/Point3D.h"

// Axis boxes of two corners. Nothing here orders the corners.
class CBox2D {
public:
    CBox2D() = default;
    virtual ~CBox2D() = default;
    virtual void Serialize(platform::Archive& ar);

    CPoint2D first;
    CPoint2D second;
};

class CBox3D {
public:
    // The point's default constructor leaves its coordinates unset, so the corners are zeroed
    // here.
    CBox3D() : min(0, 0, 0), max(0, 0, 0) {}
    virtual ~CBox3D() = default;
    CBox3D(const CBox3D&) = default;
    CBox3D& operator=(const CBox3D&) = default;
    virtual void Serialize(platform::Archive& ar);

    CPoint3D min;
    CPoint3D max;
};
