#pragma once

// The lane state-machine car's engine: a looped source and a trigger volume on its own
// layer that reaches ahead of the car, built once from the body collider.

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"

namespace tarn {

namespace engine {
class AudioSource;
class BoxCollider;
}  // namespace engine

class TrafficSound : public engine::Component {
 public:
  static constexpr float MinDistance = 2.0f;  // m
  static constexpr float MaxDistance = 5.0f;  // m
  static constexpr float Pitch = 1.5f;
  static constexpr float VolumeWidthScale = 1.5f;
  static constexpr float VolumeLengthScale = 4.0f;
  static constexpr float VolumeSetBack = 0.3f;  // m the volume's rear sits ahead of the body's

  std::string _layer = "TrafficCarVolume";
  std::string _triggerObjName = "TriggerVolume";
  engine::AudioClipPtr engineSound;
  engine::Ref<engine::AudioSource> engineSoundSource;
  engine::Ref<engine::BoxCollider> triggerCollider;
  bool isInitialize = false;

  // Once; nothing without a collider.
  void Initialize(engine::BoxCollider* bodyCollider);
  // Nothing calls these: they play and stop the engine once initialised.
  void Play();
  void Stop();

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
