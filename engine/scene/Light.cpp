#include "engine/scene/Light.h"

#include "engine/scene/World.h"

namespace engine {

std::unique_ptr<Light> Light::Create(Type type) { return std::unique_ptr<Light>(new Light(type)); }

Light::~Light() {
    if (world_) world_->RemoveLight(this);
}

}  // namespace engine
