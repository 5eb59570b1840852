#pragma once
#include <memory>
#include <vector>

#include "engine/base/Chunk.h"
#include "engine/base/Keyframes.h"
#include "engine/base/Matrix.h"

namespace engine {

// A node of a transform hierarchy. The modelling matrix places the frame in its parent;
// the world matrix (LTM) is the product along the path to the root, worked out on demand.
class Frame {
public:
    static std::unique_ptr<Frame> Create();
    ~Frame();  // detaches from the parent; the children become roots
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    glm::mat4& GetMatrix() { return matrix_; }
    const glm::mat4& GetMatrix() const { return matrix_; }
    glm::mat4 GetLTM() const;

    Frame* Translate(const glm::vec3& v, Combine combine);
    Frame* Rotate(const glm::vec3& axis, float degrees, Combine combine);
    Frame* Scale(const glm::vec3& s, Combine combine);
    Frame* Transform(const glm::mat4& m, Combine combine);
    // World matrices are computed when asked, so there is nothing to bring up to date.
    Frame* UpdateObjects() { return this; }

    void AddChild(Frame* child);  // moves the child from its former parent; appended last
    void RemoveFromParent();
    Frame* GetParent() const { return parent_; }
    const std::vector<Frame*>& GetChildren() const { return children_; }

    std::uint32_t matrixFlags = 0;
    std::vector<FrameAnimation> animations;  // in the engine's order
    std::vector<RawChunk> extension;  // plug-in data kept for writing back

private:
    Frame() = default;
    glm::mat4 matrix_{1.0f};
    Frame* parent_ = nullptr;
    std::vector<Frame*> children_;
};

}  // namespace engine
