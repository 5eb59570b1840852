#pragma once
#include <glm/glm.hpp>

// Modelling matrices: column 0 is the right axis, 1 up, 2 at, 3 the position, so that
// parent point = x * right + y * up + z * at + position.
namespace engine {

// How a new matrix combines with the current one. Precat applies the new matrix first, in
// the frame's own axes under its translation; Postcat applies it after, in the parent's axes.
enum class Combine { Replace, Precat, Postcat };

glm::mat4 RotationMatrix(const glm::vec3& axis, float degrees);  // right-hand rule
glm::mat4 TranslationMatrix(const glm::vec3& v);
glm::mat4 ScaleMatrix(const glm::vec3& s);

void MatrixTransform(glm::mat4& m, const glm::mat4& with, Combine combine);
void MatrixRotate(glm::mat4& m, const glm::vec3& axis, float degrees, Combine combine);
void MatrixTranslate(glm::mat4& m, const glm::vec3& v, Combine combine);
void MatrixScale(glm::mat4& m, const glm::vec3& s, Combine combine);

inline glm::vec3 Right(const glm::mat4& m) { return glm::vec3(m[0]); }
inline glm::vec3 Up(const glm::mat4& m) { return glm::vec3(m[1]); }
inline glm::vec3 At(const glm::mat4& m) { return glm::vec3(m[2]); }
inline glm::vec3 Pos(const glm::mat4& m) { return glm::vec3(m[3]); }

// The kit's box: the largest corner, then the smallest.
struct BBox {
    glm::vec3 sup;
    glm::vec3 inf;
    static BBox Empty();
    void AddPoint(const glm::vec3& p);
};

struct RGBA {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA&) const = default;
};

}  // namespace engine
