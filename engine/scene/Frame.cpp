/*
 * Frames form a tree through plain pointers in both directions, which own nothing. AddChild,
 * RemoveFromParent and the destructor keep both ends in step. World matrices are not stored, so a
 * changed matrix shows in its descendants at the next GetLTM.
 */
#include "engine/scene/Frame.h"

#include <algorithm>

namespace engine {

std::unique_ptr<Frame> Frame::Create() { return std::unique_ptr<Frame>(new Frame()); }

Frame::~Frame() {
    RemoveFromParent();
    for (Frame* child : children_) child->parent_ = nullptr;
}

glm::mat4 Frame::GetLTM() const {
    glm::mat4 ltm = matrix_;
    // Each parent multiplies from the left, so the root's matrix applies last.
    for (const Frame* f = parent_; f; f = f->parent_) ltm = f->matrix_ * ltm;
    return ltm;
}

Frame* Frame::Translate(const glm::vec3& v, Combine combine) {
    MatrixTranslate(matrix_, v, combine);
    return this;
}

Frame* Frame::Rotate(const glm::vec3& axis, float degrees, Combine combine) {
    MatrixRotate(matrix_, axis, degrees, combine);
    return this;
}

Frame* Frame::Scale(const glm::vec3& s, Combine combine) {
    MatrixScale(matrix_, s, combine);
    return this;
}

Frame* Frame::Transform(const glm::mat4& m, Combine combine) {
    MatrixTransform(matrix_, m, combine);
    return this;
}

// The child must not be an ancestor of this frame, as GetLTM climbs until it meets a null parent.
void Frame::AddChild(Frame* child) {
    if (!child || child == this) return;
    child->RemoveFromParent();
    child->parent_ = this;
    children_.push_back(child);
}

void Frame::RemoveFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

}  // namespace engine
