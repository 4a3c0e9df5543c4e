/*
 * Switches a police car's glow, siren and particles on and off together. Awake first gives the car
 * its own material, because the emission methods write to whatever material sits at materialIndex.
 * From OnEnable to OnDisable the signal button's event drives SoundToogle, while Start lights the
 * car in the main menu and raises the show event. The siren's source is made on first use, then
 * paused and resumed.
 */
#include "game/vehicle/effects/PoliceSignalHandler.h"

#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/core/boot/Loading.h"
#include "game/modes/PoliceSignalButton.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"

namespace tarn {

namespace {

struct PoliceSignalHandlerState {
  PoliceSignalHandler::SignalEvent showSignalButton, hideSignalButton;
};

// The event accessors take no handler, so all police cars and listeners share this one pair of
// events.
PoliceSignalHandlerState& State() { return engine::Statics<PoliceSignalHandlerState>(); }

bool EndsWith(std::string_view text, std::string_view tail) {
  // The size test must come first: the sizes are unsigned, and subtracting a longer tail would
  // wrap round.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

PoliceSignalHandler::SignalEvent& PoliceSignalHandler::ShowSignalButton() { return State().showSignalButton; }
PoliceSignalHandler::SignalEvent& PoliceSignalHandler::HideSignalButton() { return State().hideSignalButton; }

void PoliceSignalHandler::Awake() {
  // Every police car shares the authored material; this car glows on its own copy.
  engine::MeshRenderer* renderer = lightRenderer.Get();
  if (renderer == nullptr || materialIndex < 0 || materialIndex >= renderer->materialCount()) return;
  std::vector<engine::MaterialPtr> materials = renderer->sharedMaterials();
  const engine::MaterialPtr& shared = materials[static_cast<std::size_t>(materialIndex)];
  // A name ending in "Instance" marks a material that needs no further copy.
  if (!engine::IsAlive(shared) || EndsWith(shared->name(), "Instance")) return;
  // `shared` refers to this very slot, so after the assignment it names the copy and no longer the
  // original.
  materials[static_cast<std::size_t>(materialIndex)] = engine::Material::Copy(*shared);
  // The list edited above is a local one; the renderer takes the copy only here.
  renderer->SetSharedMaterials(std::move(materials));
}

void PoliceSignalHandler::OnEnable() {
  // The callback holds `this`, so the subscription is dropped on disable and made anew on enable.
  _press = PoliceSignalButton::Press().Subscribe([this](bool isOn) { SoundToogle(isOn); });
}

void PoliceSignalHandler::OnDisable() { _press.Reset(); }

void PoliceSignalHandler::Start() {
  // The showroom shows the signal lit, without the siren.
  if (Loading::IsMainMenu()) {
    EmissionOn();
    Particles(true);
  }
  SignalEvent& show = ShowSignalButton();
  if (show.HasSubscribers()) show.Invoke();
}

void PoliceSignalHandler::SoundToogle(bool isActive) {
  if (isActive) {
    EmissionOn();
    SoundOn();
    Particles(true);
  } else {
    EmissionOff();
    SoundOff();
    Particles(false);
  }
}

// Looks the slot up on each call, so it finds the copy Awake put there. Null for a missing
// renderer, a bad index or a dead material, and the emission methods then do nothing.
engine::Material* PoliceSignalHandler::GlowingMaterial() const {
  engine::MeshRenderer* renderer = lightRenderer.Get();
  if (renderer == nullptr || materialIndex < 0 || materialIndex >= renderer->materialCount()) return nullptr;
  const engine::MaterialPtr& material = renderer->sharedMaterials()[static_cast<std::size_t>(materialIndex)];
  return engine::IsAlive(material) ? material.get() : nullptr;
}

void PoliceSignalHandler::EmissionOn() {
  if (engine::Material* material = GlowingMaterial()) {
    material->EnableKeyword(EmissionKeyword);
    material->SetColor(EmissionColorProperty, emissionColor);
  }
}

void PoliceSignalHandler::EmissionOff() {
  if (engine::Material* material = GlowingMaterial()) {
    // Undoes both halves of EmissionOn: the keyword goes off and the colour returns to black.
    material->DisableKeyword(EmissionKeyword);
    material->SetColor(EmissionColorProperty, engine::Color::black());
  }
}

// Resumes the existing source if there is one. When the clip or the main camera is missing it logs
// a warning and leaves clickSound empty, so the next press tries again.
void PoliceSignalHandler::SoundOn() {
  if (engine::AudioSource* siren = clickSound.Get()) {
    siren->UnPause();
    return;
  }
  if (!signalSound) {
    engine::Debug::LogWarning("PoliceSignalHandler: no siren clip on " + gameObject()->name(), this);
    return;
  }
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) {
    engine::Debug::LogWarning("PoliceSignalHandler: no main camera to play the siren on", this);
    return;
  }
  // The source is created on the main camera's object, not on the car.
  clickSound = Tarn_CreateAudioSource::NewAudioSource(camera->gameObject(), signalSound->name, 0.0f, 0.0f,
                                                      soundVolume, signalSound, true, true, false);
}

// Paused, not destroyed, so that SoundOn can resume the same source. Does nothing if the siren has
// never sounded.
void PoliceSignalHandler::SoundOff() {
  if (engine::AudioSource* siren = clickSound.Get()) siren->Pause();
}

void PoliceSignalHandler::Particles(bool playing) {
  for (const engine::Ref<engine::ParticleSystem>& system : particles) {
    engine::ParticleSystem* p = system.Get();
    // Empty entries are skipped, so one missing system does not keep the others from switching.
    if (p == nullptr) continue;
    if (playing) {
      p->Play();
    } else {
      p->Stop();
    }
  }
}

}  // namespace tarn
