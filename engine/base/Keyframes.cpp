/*
 * Works out a frame's matrix at a given time by blending the keys on either side of it.
 */
#include "engine/base/Keyframes.h"

#include <algorithm>

namespace engine {

glm::mat4 FrameAnimation::Pose(float time) const {
    if (keys.empty()) return glm::mat4(1.0f);
    const AnimKey* a = &keys.front();
    const AnimKey* b = a;
    if (time >= keys.back().time) {
        a = b = &keys.back();
    } else if (time > keys.front().time) {
        // Finds the first key later than the time; the branches above ensure that it and its
        // predecessor exist.
        const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                           [](float t, const AnimKey& k) { return t < k.time; });
        b = &*next;
        a = &*(next - 1);
    }
    const float span = b->time - a->time;
    // Keys at 1 and 3 with time 1.5 give 0.25.
    const float f = span > 0.0f ? (time - a->time) / span : 0.0f;
    glm::mat4 m = glm::mat4_cast(glm::slerp(a->rotation, b->rotation, f));
    m[3] = glm::vec4(glm::mix(a->translation, b->translation, f), 1.0f);
    return m;
}

}  // namespace engine
