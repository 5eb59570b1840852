#pragma once

// Schema numbers of the serializable classes, written with their objects.
namespace schema {
constexpr int kPoint2D = 1;
constexpr int kBox2D = 1;
constexpr int kLogPlayerV1 = 1;
constexpr int kLogPlayerV2 = 2;
constexpr int kLog3DManager = 110;
}  // namespace schema
