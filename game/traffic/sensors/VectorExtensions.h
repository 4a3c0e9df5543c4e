#pragma once

// Small vector operations the sensors' authors keep beside them. The box
// normalisation scales a vector onto the surface of the unit cube (or square), and a
// zero vector stays zero rather than turning into NaNs.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tarn::Vistel {

struct Vector3Extensions {
  // Component-wise product.
  static glm::vec3 Multiply(const glm::vec3& v, const glm::vec3& m) { return v * m; }
  // `v` turned about `pivot`; Euler angles in degrees, in the engine's order.
  static glm::vec3 Rotate(const glm::vec3& v, const glm::vec3& pivot, const glm::quat& rotation);
  static glm::vec3 Rotate(const glm::vec3& v, const glm::vec3& pivot, const glm::vec3& eulerDegrees);
  static glm::vec3 Rotate(const glm::vec3& v, const glm::vec3& pivot, float x, float y, float z);
  // v divided by its largest absolute component, in place and as a copy.
  static void NormalizeBox(glm::vec3& v) { v = normalizedBox(v); }
  static glm::vec3 normalizedBox(const glm::vec3& v);
};

struct Vector2Extensions {
  static void NormalizeBox(glm::vec2& v) { v = normalizedBox(v); }
  static glm::vec2 normalizedBox(const glm::vec2& v);
  // Turned by `radians` counter-clockwise.
  static glm::vec2 RotateBy(const glm::vec2& v, float radians);
  // The same with the sine taken of the first angle and the cosine of the second.
  static glm::vec2 RotateBy(const glm::vec2& v, float sinRadians, float cosRadians);
  // The unit normal of the segment first→second, turned left; zero for a segment of no length.
  static glm::vec2 GetNormal(const glm::vec2& first, const glm::vec2& second);
};

}  // namespace tarn::Vistel
