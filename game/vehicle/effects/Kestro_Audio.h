#pragma once

// The car's own sounds: gear shifts, reverse whine, brake squeal, flat-tyre rumble,
// nitrous, wind, crashes and tyre deflation and inflation. Every emitter is made by
// Kestro_AudioSource under the car's "All Audio Sources" child the first time its
// sound is needed; one-shots remove themselves. A sound without its clip is skipped.
// The engine note normally comes from the engine-sound sets (Kestro_Rumble2), which
// switch the engine layers and gear shifts off here; the engine-layer routine is kept
// for cars without them but nothing starts it.

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Task.h"
#include "engine/physics/Collision.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn::engine {
class AudioSource;
class GameObject;
}  // namespace tarn::engine

namespace tarn {

class Kestro_Settings;

class Kestro_Audio : public Kestro_Component {
 public:
  using ClipList = std::vector<engine::AudioClipPtr>;

  // ---- sound records (distances in m, volumes 0..1, positions in the car's frame) ----
  struct EngineSound {
    engine::Ref<engine::AudioSource> audioSourceOn;  // heard with the pedal down
    engine::AudioClipPtr audioClipOn;
    engine::Ref<engine::AudioSource> audioSourceOff;  // heard with the pedal up
    engine::AudioClipPtr audioClipOff;
    glm::vec3 localPosition{0.0f, 0.0f, 1.5f};
    float minPitch = 0.5f, maxPitch = 1.5f;
    float minRPM = 0.0f, maxRPM = 3000.0f;  // rpm of the layer's band
    float minDistance = 10.0f, maxDistance = 100.0f;
    float minVolume = 0.2f, maxVolume = 1.0f;
  };
  struct ReverseSound {
    engine::Ref<engine::AudioSource> audioSource;
    engine::AudioClipPtr audioClips;
    glm::vec3 localPosition{0.0f};
    float minDistance = 10.0f, maxDistance = 100.0f;
    float minPitch = 0.8f, maxPitch = 1.0f;
    float maxVolume = 1.0f;
  };
  struct InflateSound {
    engine::Ref<engine::AudioSource> audioSource;
    engine::AudioClipPtr audioClips;
    glm::vec3 localPosition{0.0f, 0.0f, 1.0f};
    float minDistance = 10.0f, maxDistance = 20.0f;
    float maxVolume = 1.0f;
    float lastInflate = 0.0f;
  };
  // The common shape of the other sounds; C is one clip or a list to pick from.
  template <class C>
  struct Sound {
    engine::Ref<engine::AudioSource> audioSource;
    C audioClips{};
    glm::vec3 localPosition{0.0f};
    float minDistance = 10.0f, maxDistance = 100.0f;
    float maxVolume = 1.0f;
  };
  struct EngineStart : Sound<engine::AudioClipPtr> {
    EngineStart() { localPosition = {0.0f, 0.0f, 1.5f}; }
  };
  struct GearboxSound : Sound<ClipList> {
    GearboxSound() { minDistance = 1.0f, maxDistance = 10.0f; }
  };
  struct CrashSound : Sound<ClipList> {};
  struct WindSound : Sound<engine::AudioClipPtr> {
    WindSound() { maxVolume = 0.1f; }
  };
  struct BrakeSound : Sound<engine::AudioClipPtr> {
    BrakeSound() { maxVolume = 0.1f; }
  };
  struct NosSound : Sound<engine::AudioClipPtr> {};
  struct TurboSound : Sound<engine::AudioClipPtr> {};
  struct BlowSound : Sound<ClipList> {
    BlowSound() {
      localPosition = {0.0f, 0.0f, -1.5f}, minDistance = 1.0f, maxDistance = 20.0f, maxVolume = 0.2f;
    }
  };
  struct DeflateSound : Sound<engine::AudioClipPtr> {
    DeflateSound() { localPosition = {0.0f, 0.0f, 1.0f}, minDistance = 10.0f, maxDistance = 20.0f; }
  };
  struct FlatSound : Sound<engine::AudioClipPtr> {};

  // Emitter names, so a car's sounds can be told apart.
  static constexpr const char* GearShiftName = "Gear Shift AudioSource";
  static constexpr const char* ReverseName = "Reverse Sound AudioSource";
  static constexpr const char* BrakeName = "Brake Sound AudioSource";
  static constexpr const char* FlatName = "Flat Tyre AudioSource";
  static constexpr const char* NosName = "NOS Sound AudioSource";
  static constexpr const char* WindName = "Wind Sound AudioSource";
  static constexpr const char* CrashName = "Crash Sound AudioSource";
  static constexpr const char* DeflateName = "Deflate Sound AudioSource";
  static constexpr const char* InflateName = "Inflate Sound AudioSource";
  static constexpr const char* EngineStartName = "Engine Start AudioSource";
  static constexpr const char* EngineOnName = "Engine Sound On AudioSource";
  static constexpr const char* EngineOffName = "Engine Sound Off AudioSource";
  static constexpr const char* TurboName = "Turbo Sound AudioSource";
  static constexpr const char* BlowName = "Blow Sound AudioSource";

  static constexpr float FullCrashImpulse = 20000.0f;  // N·s heard at full volume
  static constexpr float FullReverseSpeed = 40.0f;     // km/h
  static constexpr float FullWindSpeed = 200.0f;       // km/h

  bool muteGearbox = false;  // no gear-shift sound at all
  std::vector<EngineSound> engineSounds = DefaultEngineSounds();
  EngineStart engineStart;
  GearboxSound gearboxSound;
  int lastGear = 0;
  CrashSound crashSound;
  ReverseSound reverseSound;
  WindSound windSound;
  BrakeSound brakeSound;
  NosSound nosSound;
  TurboSound turboSound;
  BlowSound blowSound;
  DeflateSound wheelDeflateSound;
  InflateSound wheelInflateSound;
  FlatSound wheelFlatSound;
  bool isMainMenu = false;  // the showroom car makes no sound

  // The three layers of a new component: low, middle and high engine speeds.
  static std::vector<EngineSound> DefaultEngineSounds();
  // Authoring, as setting the component up in the editor does: the settings record's
  // default clips (paths of clip records) go into the sound records.
  void TakeDefaultClips(const Kestro_Settings& settings);

  virtual void OnCollision(const engine::Collision& collision);
  virtual void DeflateWheel();
  virtual void InflateWheel();
  // Removes the engine layers for good (the engine-sound sets take over).
  void DisableEngineSounds();
  // No gear-shift sound from now on.
  void DisableGearboxSounds();

  // One frame of the engine layers, engine start, turbo and blow-off, and the routine
  // that repeats it every frame. Nothing in the game starts it.
  void EngineSounds();
  engine::Task<> EngineSoundsRoutine();

  void OnEnable() override;
  void Update() override;

 private:
  engine::GameObject* Car() const;
  // A new emitter on the car at `localPosition`.
  engine::AudioSource* NewSource(std::string_view name, const glm::vec3& localPosition, float minDistance,
                                 float maxDistance, float volume, const engine::AudioClipPtr& clip, bool loop,
                                 bool playNow, bool destroyAfterFinished);
  // The looping emitter of a record, made on first use.
  template <class R>
  engine::AudioSource* Looping(R& record, const char* name, const engine::AudioClipPtr& clip);
  void OneShot(const char* name, const glm::vec3& localPosition, float minDistance, float maxDistance,
               float volume, const engine::AudioClipPtr& clip);
  static engine::AudioClipPtr RandomClip(const ClipList& clips);

  void GearSounds();
  void WheelSounds();
  void NosSounds();
  void WindSounds();
};

}  // namespace tarn
