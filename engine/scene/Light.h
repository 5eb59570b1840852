#pragma once
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Frame.h"

namespace engine {

class World;

enum LightFlags : unsigned { LightAtomics = 1, LightWorld = 2 };

// Ambient light adds its colour everywhere; a directional light shines along its frame's
// at axis. Flag 1 lights the clumps drawn in the world, flag 2 the world's own geometry.
class Light {
public:
    enum class Type { Directional = 1, Ambient = 2 };
    static std::unique_ptr<Light> Create(Type type);
    ~Light();  // leaves its world
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    Type GetType() const { return type_; }
    unsigned GetFlags() const { return flags_; }
    void SetFlags(unsigned flags) { flags_ = flags; }
    const glm::vec3& GetColour() const { return colour_; }
    void SetColour(const glm::vec3& c) { colour_ = c; }
    float GetRadius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    Frame* GetFrame() const { return frame_; }
    void SetFrame(Frame* frame) { frame_ = frame; }
    World* GetWorld() const { return world_; }

private:
    friend class World;
    explicit Light(Type type) : type_(type) {}
    Type type_;
    unsigned flags_ = LightAtomics | LightWorld;
    glm::vec3 colour_{1.0f};
    float radius_ = 0.0f;
    Frame* frame_ = nullptr;
    World* world_ = nullptr;
    std::vector<Light*>* worldLights_ = nullptr;  // the list of world_ that holds it
};

// Sums the lights that carry the flag (ambient) or lists them (directional); no list: none.
void GatherLights(const std::vector<Light*>* lights, unsigned flag, renderer::Lighting& lighting);

}  // namespace engine
