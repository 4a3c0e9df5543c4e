#pragma once

// The hot-air balloons of a map: late in every frame each balloon's basket turns to
// face the main camera across the ground (its authored tilt kept) and its envelope
// spins slowly about its own up axis.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine {
class Camera;
}

namespace tarn {

struct Montgolfiere {
  engine::Ref<engine::Transform> montgolfiereTransform;  // spins
  engine::Ref<engine::Transform> childTransform;         // faces the camera
  float rotationSpeed = 5.0f;                            // degrees/s
  glm::quat startOffset{1.0f, 0.0f, 0.0f, 0.0f};         // the child's local rotation at start

  void Init();
  void LookAt(const glm::vec3& cameraPos);
  void Spin(float deltaTime);
};

class MontgolfiereMovment : public engine::Component {
 public:
  static constexpr const char* NoCameraWarning =
      "Camera not found. Please ensure there is a Camera tagged as 'MainCamera' in the scene.";

  std::vector<Montgolfiere> montgolfieres;
  engine::Ref<engine::Camera> Camera;

  void Start() override;
  void LateUpdate() override;
};

}  // namespace tarn
