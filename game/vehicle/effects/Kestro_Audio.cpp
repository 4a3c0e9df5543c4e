/*
 * Plays a car's sounds through emitters that are mostly made on first need and tuned from the
 * car's state. Two paths run per frame: Update handles gearbox, wheels, nitrous and wind, while
 * EngineSoundsRoutine, once started, handles the engine layers, turbo and blow-off. Continuous
 * sounds are mostly loops left playing while their volume changes; shifts, crashes and tyre events
 * use emitters that destroy themselves when finished. A sound without a clip is skipped, and in
 * the main menu neither the frame work nor the events play anything.
 */
#include "game/vehicle/effects/Kestro_Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/device/Random.h"
#include "engine/math/Math.h"
#include "engine/physics/WheelCollider.h"
#include "game/core/boot/Loading.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/effects/Kestro_AudioSource.h"

namespace tarn {

namespace {

constexpr float kWheelEmitterMinDistance = 5.0f, kWheelEmitterMaxDistance = 50.0f;  // m, deflate and inflate
constexpr float kFlatMinDistance = 1.0f, kFlatMaxDistance = 15.0f;                  // m
// Only the starting volume: WheelSounds sets the real one in the same pass that makes the emitter.
constexpr float kFlatVolume = 0.5f;
constexpr float kFlatVolumePerRPM = 0.001f;   // of the traction wheels' engine-speed figure
constexpr float kBrakeSquealFullRPM = 50.0f;  // front-wheel rpm at which braking squeals fully

// Reads the torque set on the engine's collider, not the sum the wheel is still collecting for its
// step. A missing wheel or collider counts as unbraked.
float AppliedBrakeTorque(Kestro_WheelCollider* wheel) {
  engine::WheelCollider* c = wheel != nullptr ? wheel->WheelCollider() : nullptr;
  return c != nullptr ? c->brakeTorque : 0.0f;
}

engine::AudioClipPtr LoadClip(const std::string& path) {
  return path.empty() ? nullptr : engine::AudioClip::Load(path);
}

// Paths that give no clip are left out, so the list may be shorter than `paths` but holds no null
// for RandomClip to pick.
Kestro_Audio::ClipList LoadClips(const std::vector<std::string>& paths) {
  Kestro_Audio::ClipList clips;
  for (const std::string& path : paths)
    if (engine::AudioClipPtr clip = LoadClip(path)) clips.push_back(std::move(clip));
  return clips;
}

}  // namespace

// Neighbouring bands overlap by 500 rpm, so the next layer starts to rise before the one below has
// reached its peak.
std::vector<Kestro_Audio::EngineSound> Kestro_Audio::DefaultEngineSounds() {
  std::vector<EngineSound> layers(3);
  layers[0].minRPM = 0.0f, layers[0].maxRPM = 3000.0f;
  layers[1].minRPM = 2500.0f, layers[1].maxRPM = 5500.0f;
  layers[2].minRPM = 5000.0f, layers[2].maxRPM = 8000.0f;
  return layers;
}

// Layers are matched by position: low, medium, high. Layers past the third keep their clips, and
// with fewer than three the spare settings go unused. A loop that already has its emitter keeps
// playing the clip it was made with, since Looping hands over a clip only on creation.
void Kestro_Audio::TakeDefaultClips(const Kestro_Settings& s) {
  const std::string* on[] = {&s.engineLowClipOn, &s.engineMedClipOn, &s.engineHighClipOn};
  const std::string* off[] = {&s.engineLowClipOff, &s.engineMedClipOff, &s.engineHighClipOff};
  for (std::size_t i = 0; i < engineSounds.size() && i < 3; ++i) {
    engineSounds[i].audioClipOn = LoadClip(*on[i]);
    engineSounds[i].audioClipOff = LoadClip(*off[i]);
  }
  engineStart.audioClips = LoadClip(s.engineStartClip);
  gearboxSound.audioClips = LoadClips(s.gearClips);
  crashSound.audioClips = LoadClips(s.crashClips);
  reverseSound.audioClips = LoadClip(s.reversingClip);
  windSound.audioClips = LoadClip(s.windClip);
  brakeSound.audioClips = LoadClip(s.brakeClip);
  nosSound.audioClips = LoadClip(s.NOSClip);
  turboSound.audioClips = LoadClip(s.turboClip);
  blowSound.audioClips = LoadClips(s.blowoutClip);
  wheelDeflateSound.audioClips = LoadClip(s.wheelDeflateClip);
  wheelInflateSound.audioClips = LoadClip(s.wheelInflateClip);
  wheelFlatSound.audioClips = LoadClip(s.wheelFlatClip);
}

// ---- life cycle ----

void Kestro_Audio::OnEnable() {
  // Read once per enable; the frame methods and events below test this stored flag.
  isMainMenu = Loading::IsMainMenu();
  if (!AttachToController()) return;
  CarController()->Audio(this);
}

void Kestro_Audio::Update() {
  // The sound methods called below use the controller without a null check of their own, so this
  // test has to come first.
  if (isMainMenu || CarController() == nullptr) return;
  GearSounds();
  WheelSounds();
  NosSounds();
  WindSounds();
}

// ---- emitters ----

engine::GameObject* Kestro_Audio::Car() const {
  Kestro_CarController* car = CarController();
  return car != nullptr ? car->gameObject() : nullptr;
}

engine::AudioSource* Kestro_Audio::NewSource(std::string_view name, const glm::vec3& localPosition,
                                             float minDistance, float maxDistance, float volume,
                                             const engine::AudioClipPtr& clip, bool loop, bool playNow,
                                             bool destroyAfterFinished) {
  engine::AudioSource* source = Kestro_AudioSource::NewAudioSource(
      Car(), name, minDistance, maxDistance, volume, clip, loop, playNow, destroyAfterFinished);
  // The position is local to the emitter's parent, so the sound moves along with the car.
  if (source != nullptr) source->transform()->SetLocalPosition(localPosition);
  return source;
}

// Returns the record's emitter, making it on the first call and again if it has been destroyed. A
// new loop starts at full maxVolume, so callers set the proper volume straight after. The result
// can be null.
template <class R>
engine::AudioSource* Kestro_Audio::Looping(R& record, const char* name, const engine::AudioClipPtr& clip) {
  if (!record.audioSource)
    record.audioSource = NewSource(name, record.localPosition, record.minDistance, record.maxDistance,
                                   record.maxVolume, clip, true, true, false);
  return record.audioSource.Get();
}

// No reference is kept, so shots in quick succession overlap instead of cutting each other off.
void Kestro_Audio::OneShot(const char* name, const glm::vec3& localPosition, float minDistance,
                           float maxDistance, float volume, const engine::AudioClipPtr& clip) {
  NewSource(name, localPosition, minDistance, maxDistance, volume, clip, false, true, true);
}

engine::AudioClipPtr Kestro_Audio::RandomClip(const ClipList& clips) {
  if (clips.empty()) return nullptr;
  // Relies on Range leaving out its upper bound: three clips give index 0, 1 or 2.
  return clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

// ---- every frame ----

void Kestro_Audio::GearSounds() {
  Kestro_CarController* car = CarController();
  // Muting the gearbox skips the reversing sound too, as both are handled here.
  if (muteGearbox || car->Gearbox() == nullptr) return;

  if (!gearboxSound.audioClips.empty() && car->currentGear != lastGear) {
    if (engine::AudioClipPtr clip = RandomClip(gearboxSound.audioClips))
      OneShot(GearShiftName, gearboxSound.localPosition, gearboxSound.minDistance, gearboxSound.maxDistance,
              gearboxSound.maxVolume, clip);
    // Stored even if no clip came out, so one gear change is handled once and not again every
    // frame.
    lastGear = car->currentGear;
  }

  if (reverseSound.audioClips) {
    if (engine::AudioSource* source = Looping(reverseSound, ReverseName, reverseSound.audioClips)) {
      // Reverse speed is negative, so dividing by the negated full speed gives a positive share:
      // half of FullReverseSpeed backwards gives 0.5. Driving forward clamps to 0, which leaves
      // the loop running but silent.
      const float s = engine::Clamp01(car->speed / -FullReverseSpeed);
      source->SetVolume(s * reverseSound.maxVolume);
      source->SetPitch(engine::Lerp(reverseSound.minPitch, reverseSound.maxPitch, s));
    }
  }
}

void Kestro_Audio::WheelSounds() {
  Kestro_CarController* car = CarController();
  const std::vector<engine::Ref<Kestro_WheelCollider>>& wheels = car->AllWheelColliders();
  if (wheels.empty()) return;

  if (brakeSound.audioClips) {
    Kestro_Axle* front = car->FrontAxle();
    Kestro_WheelCollider* left = front != nullptr ? front->leftWheelCollider.Get() : nullptr;
    Kestro_WheelCollider* right = front != nullptr ? front->rightWheelCollider.Get() : nullptr;
    // The squeal is judged on the front axle alone and needs both of its wheels.
    if (left != nullptr && right != nullptr) {
      if (engine::AudioSource* source = Looping(brakeSound, BrakeName, brakeSound.audioClips)) {
        // An axle without brakes cannot squeal (and must not divide by zero).
        const float b = front->maxBrakeTorque > 0.0f
                            ? engine::Clamp01((AppliedBrakeTorque(left) + AppliedBrakeTorque(right)) /
                                              (2.0f * front->maxBrakeTorque))
                            : 0.0f;
        // Brake share and wheel speed are multiplied, so a standing car is silent even with the
        // brakes held. With one front wheel at maxBrakeTorque, the other at none and an average of
        // 25 rpm, both factors are 0.5 and the volume is a quarter of maxVolume.
        const float r = engine::Clamp01((left->rpm() + right->rpm()) * 0.5f / kBrakeSquealFullRPM);
        source->SetVolume(brakeSound.maxVolume * engine::Clamp01(b * r));
      }
    }
  }

  if (wheelFlatSound.audioClips) {
    // One flat tyre is enough; several still share a single emitter.
    const bool deflated =
        std::any_of(wheels.begin(), wheels.end(),
                    [](const engine::Ref<Kestro_WheelCollider>& w) { return w && w->deflated; });
    engine::AudioSource* source = wheelFlatSound.audioSource.Get();
    if (deflated) {
      if (source == nullptr) {
        // Made without playing; it is started below, once its volume is set.
        source = NewSource(FlatName, wheelFlatSound.localPosition, kFlatMinDistance, kFlatMaxDistance,
                           kFlatVolume, wheelFlatSound.audioClips, true, false, false);
        wheelFlatSound.audioSource = source;
      }
      if (source != nullptr) {
        // Grows with wheel speed in either direction: a figure of 400 gives 0.4, and 1000 or more
        // gives full volume. Off the ground the loop goes on at volume 0, so it resumes on landing
        // without a restart.
        float volume = std::min(std::fabs(car->tractionWheelRPM2EngineRPM) * kFlatVolumePerRPM, 1.0f);
        if (!car->IsGrounded()) volume = 0.0f;
        source->SetVolume(volume);
        if (!source->isPlaying()) source->Play();
      }
    } else if (source != nullptr && source->isPlaying()) {
      // Stopped but not destroyed, so the next flat tyre reuses the emitter.
      source->Stop();
    }
  }
}

void Kestro_Audio::NosSounds() {
  Kestro_OtherAddons* addOns = CarController()->OtherAddonsManager();
  Kestro_Nos* nos = addOns != nullptr ? addOns->Nos() : nullptr;
  if (nos == nullptr || !nosSound.audioClips) return;
  // The loop runs from the first frame with a nitrous system and a clip; use only switches its
  // volume between 0 and full.
  if (engine::AudioSource* source = Looping(nosSound, NosName, nosSound.audioClips))
    source->SetVolume(nos->nosInUse ? nosSound.maxVolume : 0.0f);
}

void Kestro_Audio::WindSounds() {
  if (!windSound.audioClips) return;
  // Speed counts without its sign, so reversing makes wind as well; the volume rises linearly and
  // stays at maxVolume from FullWindSpeed on.
  if (engine::AudioSource* source = Looping(windSound, WindName, windSound.audioClips))
    source->SetVolume(windSound.maxVolume *
                      std::min(std::fabs(CarController()->speed) / FullWindSpeed, 1.0f));
}

// ---- events ----

void Kestro_Audio::OnCollision(const engine::Collision& collision) {
  if (isMainMenu) return;
  engine::AudioClipPtr clip = RandomClip(crashSound.audioClips);
  if (!clip) return;
  // Loudness follows the size of the impulse: half of FullCrashImpulse plays at half of maxVolume,
  // and anything above the full value is no louder.
  const float volume =
      crashSound.maxVolume * std::min(glm::length(collision.impulse) / FullCrashImpulse, 1.0f);
  OneShot(CrashName, crashSound.localPosition, crashSound.minDistance, crashSound.maxDistance, volume, clip);
}

void Kestro_Audio::DeflateWheel() {
  if (isMainMenu || !wheelDeflateSound.audioClips) return;
  // Each call makes a new emitter and the record points to the latest; an earlier one still plays
  // to its end.
  wheelDeflateSound.audioSource =
      NewSource(DeflateName, wheelDeflateSound.localPosition, kWheelEmitterMinDistance,
                kWheelEmitterMaxDistance, 1.0f, wheelDeflateSound.audioClips, false, true, true);
}

void Kestro_Audio::InflateWheel() {
  if (isMainMenu || !wheelInflateSound.audioClips) return;
  wheelInflateSound.audioSource =
      NewSource(InflateName, wheelInflateSound.localPosition, kWheelEmitterMinDistance,
                kWheelEmitterMaxDistance, 1.0f, wheelInflateSound.audioClips, false, true, true);
}

void Kestro_Audio::DisableEngineSounds() {
  for (EngineSound& layer : engineSounds) {
    if (engine::AudioSource* s = layer.audioSourceOn.Get()) engine::Destroy(s->gameObject());
    if (engine::AudioSource* s = layer.audioSourceOff.Get()) engine::Destroy(s->gameObject());
  }
  // The layers must go along with their emitters: EngineSounds makes an emitter for any layer that
  // has a clip but no source, so destroying the sources alone would bring them back on its next
  // run.
  engineSounds.clear();
}

void Kestro_Audio::DisableGearboxSounds() {
  gearboxSound.audioClips.clear();
  gearboxSound = GearboxSound{};
  // The flag is what keeps the sounds off, since GearSounds returns on it before looking at any
  // clip.
  muteGearbox = true;
}

// ---- the engine layers ----

engine::Task<> Kestro_Audio::EngineSoundsRoutine() {
  // The loop has no exit of its own. EngineSounds checks for the car and the menu on every pass,
  // so a missing controller just makes that pass do nothing.
  for (;;) {
    EngineSounds();
    co_await engine::NextFrame();
  }
}

void Kestro_Audio::EngineSounds() {
  Kestro_CarController* car = CarController();
  if (car == nullptr || isMainMenu) return;

  // A start lasts several frames; the reference test keeps each of them from adding another
  // emitter while one is still there.
  if (car->engineStarting() && engineStart.audioClips && !engineStart.audioSource)
    engineStart.audioSource =
        NewSource(EngineStartName, engineStart.localPosition, engineStart.minDistance,
                  engineStart.maxDistance, engineStart.maxVolume, engineStart.audioClips, false, true, true);

  const float rpm = car->engineRPM;
  // Throttle cross-fades each layer's two recordings: at 0.3 the "on" clip gets 0.3 of the layer's
  // volume and the "off" clip 0.7.
  const float fuel = engine::Clamp01(car->fuelInput_V);
  // Pitch follows the share of the whole rev range, not of a layer's own band, so the layers bend
  // together. A maximum of 0 gives the lowest pitch instead of a division by zero.
  const float pitchShare = car->maxEngineRPM > 0.0f ? engine::Clamp01(rpm / car->maxEngineRPM) : 0.0f;
  for (std::size_t i = 0; i < engineSounds.size(); ++i) {
    EngineSound& layer = engineSounds[i];
    // Layer emitters start at volume 0 and get their real volume further down in the same pass, so
    // a new one does not burst in at full loudness.
    if (!layer.audioSourceOn && layer.audioClipOn)
      layer.audioSourceOn =
          NewSource(EngineOnName + (" " + std::to_string(i)), layer.localPosition, layer.minDistance,
                    layer.maxDistance, 0.0f, layer.audioClipOn, true, true, false);
    if (!layer.audioSourceOff && layer.audioClipOff)
      layer.audioSourceOff =
          NewSource(EngineOffName + (" " + std::to_string(i)), layer.localPosition, layer.minDistance,
                    layer.maxDistance, 0.0f, layer.audioClipOff, true, true, false);

    const float pitch = engine::Lerp(layer.minPitch, layer.maxPitch, pitchShare);
    const float band = layer.maxRPM - layer.minRPM;
    float volume = layer.maxVolume;
    // Volume climbs from minVolume to maxVolume across the band, then fades to silence over one
    // more band width above maxRPM. With the default bands at 4000 rpm, the low layer is a third
    // into its fade, at 2/3 of maxVolume, and the medium one is halfway up its rise. An empty or
    // reversed band keeps maxVolume at every rpm and avoids dividing by zero.
    if (band > 0.0f) {
      volume = engine::Lerp(layer.minVolume, layer.maxVolume, engine::Clamp01((rpm - layer.minRPM) / band));
      volume = engine::Lerp(volume, 0.0f, engine::Clamp01((rpm - layer.maxRPM) / band));
    }
    if (engine::AudioSource* on = layer.audioSourceOn.Get()) {
      on->SetPitch(pitch);
      on->SetVolume(volume * fuel);
    }
    if (engine::AudioSource* off = layer.audioSourceOff.Get()) {
      off->SetPitch(pitch);
      off->SetVolume(volume * (1.0f - fuel));
    }
  }

  // This variable does not hide the namespace of the same name: lookup of a name before `::`
  // ignores variables.
  Kestro_Engine* engine = car->Engine();
  if (engine == nullptr) return;
  if (turboSound.audioClips) {
    if (engine::AudioSource* source = Looping(turboSound, TurboName, turboSound.audioClips)) {
      const float boost = engine->maxTurboChargePsi > 0.0f
                              ? engine::Clamp01(engine->turboChargePsi / engine->maxTurboChargePsi)
                              : 0.0f;
      source->SetVolume(turboSound.maxVolume * boost);
    }
  }
  if (engine->turboBlowOut && !blowSound.audioClips.empty()) {
    // Made without a clip and kept, because each blow-off picks a random clip just before it
    // plays.
    if (!blowSound.audioSource)
      blowSound.audioSource =
          NewSource(BlowName, blowSound.localPosition, blowSound.minDistance, blowSound.maxDistance,
                    blowSound.maxVolume, nullptr, false, false, false);
    engine::AudioSource* source = blowSound.audioSource.Get();
    // While one blow-off is still sounding, further frames with the flag set are ignored, so the
    // clip is not restarted every frame.
    if (source != nullptr && !source->isPlaying()) {
      source->SetClip(RandomClip(blowSound.audioClips));
      source->Play();
    }
  }
}

}  // namespace tarn
