#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_Singleton.h"

namespace tarn {

// The scene's rig of the CINEMATIC view (one per scene, made on first use): it swings
// round to face the player camera's car from 10 m ahead of it. The player camera sits
// on its "Pivot" child, which the scene may animate together with the field of view.
class Kestro_CinematicCamera : public Kestro_Singleton<Kestro_CinematicCamera> {
 public:
  static constexpr const char* TypeName = "Kestro_CinematicCamera";

  engine::Ref<engine::GameObject> pivot;
  glm::vec3 targetPosition{0.0f};
  float targetFOV = 60.0f;  // degrees

  // The pivot, made as a child "Pivot" at the rig's origin when it is not set. The
  // player camera asks for it as soon as it makes the rig, before the rig starts.
  engine::GameObject* Pivot();

  void Start() override;
  void Update() override;
};

}  // namespace tarn
