#pragma once

// An object on its own rigid body that drives along z for ever (the boats off a
// map's shore): every physics step its velocity is set along the travel, and once
// its world z reaches ±`distanceToBack` it is put back at `startPosition`, half that
// distance behind where it stood when it started.

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn {

class SimpleForwardMovement : public engine::Component {
 public:
  float moveSpeed = 5.0f;          // m/s
  float distanceToBack = 4000.0f;  // m, the world z at which it goes back
  bool moveForvard = false;        // along +z when true, along -z when false
  glm::vec3 startPosition{0.0f};
  engine::Ref<engine::Rigidbody> rb;

  void Start() override;
  void FixedUpdate() override;
};

}  // namespace tarn
