#pragma once

#include "engine/core/Object.h"

namespace tarn {

class Kestro_CinematicCamera;

// Carries the field of view the scene animates beside the cinematic rig's pivot into
// the rig, every frame.
class Kestro_FOVForCinematicCamera : public engine::Component {
 public:
  engine::Ref<Kestro_CinematicCamera> cinematicCamera;
  float FOV = 30.0f;  // degrees

  void Awake() override;
  void Update() override;
};

}  // namespace tarn
