/*
 * Builds rotation, translation and scale matrices and combines them with a current one, all
 * through MatrixTransform, and grows bounding boxes.
 */
#include "engine/base/Matrix.h"

#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 RotationMatrix(const glm::vec3& axis, float degrees) {
    // The axis may have any length except zero.
    return glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::normalize(axis));
}

glm::mat4 TranslationMatrix(const glm::vec3& v) { return glm::translate(glm::mat4(1.0f), v); }

glm::mat4 ScaleMatrix(const glm::vec3& s) { return glm::scale(glm::mat4(1.0f), s); }

void MatrixTransform(glm::mat4& m, const glm::mat4& with, Combine combine) {
    switch (combine) {
        case Combine::Replace: m = with; break;
        // The right-hand factor acts first. On a frame turned 90 degrees about z, moving by (1, 0,
        // 0) goes along the parent's y here, but along its x with Postcat.
        case Combine::Precat: m = m * with; break;
        case Combine::Postcat: m = with * m; break;
    }
}

void MatrixRotate(glm::mat4& m, const glm::vec3& axis, float degrees, Combine combine) {
    MatrixTransform(m, RotationMatrix(axis, degrees), combine);
}

void MatrixTranslate(glm::mat4& m, const glm::vec3& v, Combine combine) {
    MatrixTransform(m, TranslationMatrix(v), combine);
}

void MatrixScale(glm::mat4& m, const glm::vec3& s, Combine combine) {
    MatrixTransform(m, ScaleMatrix(s), combine);
}

BBox BBox::Empty() {
    // Starts inside out, so the first point added becomes both corners.
    const float big = std::numeric_limits<float>::max();
    return BBox{glm::vec3(-big), glm::vec3(big)};
}

void BBox::AddPoint(const glm::vec3& p) {
    sup = glm::max(sup, p);
    inf = glm::min(inf, p);
}

}  // namespace engine
