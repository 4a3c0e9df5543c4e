#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn {

class Kestro_SceneManager;

// Measures how far the player's car really drives, on the ground plane, sampled every
// 0.2 s; a jump of more than 50 m (a respawn, a world shift) is not driven. The metres
// go to the statistics service when the car goes, the game pauses, the tracker is
// disabled, or a race is reported.
class PlayerDistanceTracker : public engine::Component {
 public:
  static constexpr const char* ObjectName = "[PlayerDistanceTracker]";

  float SampleInterval = 0.2F;  // s of unscaled time between samples
  float FindInterval = 1.0F;    // s between look-ups of the scene's vehicle manager
  float MinMoveSqr = 0.04F;     // m²: slower movement adds up until it passes 0.2 m
  float MaxMoveSqr = 2500.0F;   // m²: a longer step (50 m) is a jump, not driving

  void Update() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

  // Hands the accumulated metres to the statistics service.
  void Flush();
  float AccumulatedMeters() const { return _accumulatedMeters; }

 private:
  float _nextSampleTime = 0.0F;
  float _nextFindTime = 0.0F;
  engine::Ref<Kestro_SceneManager> _sceneManager;
  engine::Ref<engine::Transform> _tracked;
  glm::vec3 _lastPos{0.0F};
  float _accumulatedMeters = 0.0F;
};

}  // namespace tarn
