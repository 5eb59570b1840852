/*
 * Lights leave their world's list when destroyed, and GatherLights turns such a list into the
 * fixed-size set used for drawing.
 */
#include "engine/scene/Light.h"

#include <glm/geometric.hpp>

namespace engine {

std::unique_ptr<Light> Light::Create(Type type) { return std::unique_ptr<Light>(new Light(type)); }

Light::~Light() {
    if (worldLights_) std::erase(*worldLights_, this);
}

void GatherLights(const std::vector<Light*>* lights, unsigned flag, renderer::Lighting& lighting) {
    lighting = renderer::Lighting();
    if (!lights) return;
    for (const Light* light : *lights) {
        if (!(light->GetFlags() & flag)) continue;
        if (light->GetType() == Light::Type::Ambient) {
            lighting.ambient += light->GetColour();
        } else if (lighting.count < 8) {
            // Directional lights beyond the first eight are passed over, while ambient ones still
            // add up. Without a frame, or with an axis of length 0, the direction is +z.
            const glm::vec3 at = light->GetFrame() ? At(light->GetFrame()->GetLTM()) : glm::vec3(0, 0, 1);
            const float len = glm::length(at);
            lighting.direction[lighting.count] = len > 0 ? at / len : glm::vec3(0, 0, 1);
            lighting.colour[lighting.count] = light->GetColour();
            ++lighting.count;
        }
    }
}

}  // namespace engine
