#pragma once

// Where the stadium stands in world units (y is the height). The pitch centre and the scale
// from field metres follow the match store's mapping: x = 950 + 3.0441177 m, z = 737 +
// 3.047619 m. Agents stand at a reference height of 128.5; the models are placed below it
// (the goals at 121.3, the ball 6.6 below its agent, the marker at 122.3), so the grass lies
// at 121.3 and the world's ground just under it.
namespace tools::layout {

constexpr float kCentreX = 950.0f;
constexpr float kCentreZ = 737.0f;
constexpr float kMetreX = 3.0441177f;
constexpr float kMetreZ = 3.047619f;
constexpr float kGrass = 121.3f;
constexpr float kGround = kGrass - 0.5f;

constexpr float kHalfLength = 52.5f * kMetreX;  // along x
constexpr float kHalfWidth = 34.0f * kMetreZ;   // along z

inline float FieldX(float metres) { return kCentreX + metres * kMetreX; }
inline float FieldZ(float metres) { return kCentreZ + metres * kMetreZ; }

}  // namespace tools::layout
