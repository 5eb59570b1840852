#pragma once
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/Matrix.h"

// Named keyframe animations on frames.
namespace engine {

// One key: at the time (seconds) the frame's modelling matrix is the rotation followed by the
// translation.
struct AnimKey {
    float time = 0.0f;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 translation{0.0f};
    bool operator==(const AnimKey&) const = default;
};

// The keys of one frame for one named animation, in time order.
struct FrameAnimation {
    std::string name;
    float duration = 0.0f;
    std::vector<AnimKey> keys;
    // The modelling matrix at the time (clamped to the first and last key).
    glm::mat4 Pose(float time) const;
    bool operator==(const FrameAnimation&) const = default;
};

}  // namespace engine
