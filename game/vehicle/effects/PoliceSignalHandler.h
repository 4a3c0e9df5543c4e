#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace tarn::engine {
class AudioSource;
class Material;
class MeshRenderer;
class ParticleSystem;
}  // namespace tarn::engine

namespace tarn {

// The lights, particles and siren of a police car, switched from the race HUD's
// signal button. The glowing material is copied per car at creation, so one car's
// lights never light another's; the siren plays on the main camera's object and is
// made once, then only paused and resumed.
class PoliceSignalHandler : public engine::Component {
 public:
  using SignalEvent = engine::Event<>;
  static constexpr const char* EmissionKeyword = "_EMISSION";
  static constexpr const char* EmissionColorProperty = "_EmissionColor";

  // Raised by every handler at its start; the HUD's signal button shows itself on it.
  static SignalEvent& ShowSignalButton();
  // The button listens to it too; no handler raises it.
  static SignalEvent& HideSignalButton();

  engine::AudioClipPtr signalSound;
  std::vector<engine::Ref<engine::ParticleSystem>> particles;
  engine::Ref<engine::MeshRenderer> lightRenderer;
  int materialIndex = 0;  // which of the renderer's materials glows
  engine::Color emissionColor = engine::Color::white();
  float soundVolume = 1.0f;
  engine::Ref<engine::AudioSource> clickSound;  // the siren, made on first use

  // Lights, siren and particles on or off together.
  void SoundToogle(bool isActive);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  engine::Material* GlowingMaterial() const;
  void EmissionOn();
  void EmissionOff();
  void SoundOn();
  void SoundOff();
  void Particles(bool playing);

  engine::Subscription _press;
};

}  // namespace tarn
