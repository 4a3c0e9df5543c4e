#pragma once

#include <glm/glm.hpp>

#include "game/vehicle/Kestro_Singleton.h"

namespace tarn {

class Kestro_Camera;

// The scene's roadside rig of the FIXED view (one per scene, made on first use). While
// it tracks, it watches the player camera's car drive by, zooming with the distance,
// and jumps ahead of the car once the car is too far away.
class Kestro_FixedCamera : public Kestro_Singleton<Kestro_FixedCamera> {
 public:
  static constexpr const char* TypeName = "Kestro_FixedCamera";

  glm::vec3 targetPosition{0.0f};
  float maxDistance = 50.0f;  // m to the car before the rig moves on
  float distance = 0.0f;      // m to the car, this frame
  float minimumFOV = 20.0f;   // degrees
  float maximumFOV = 60.0f;   // degrees
  bool canTrackNow = false;

  // Moves the rig ahead of the car, up to 15 degrees off its heading: onto the first
  // thing a ray from the car meets within maxDistance, else 0.9 × maxDistance out.
  void ChangePosition();

  void Update() override;
};

}  // namespace tarn
