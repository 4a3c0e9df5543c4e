#pragma once

// A car's engine note from recorded samples. Each layer is one looping clip that
// sounds across its band of engine speeds and fades out beside it; its pitch follows
// the engine speed against the speed it was recorded at, and its volume drops while
// the pedal is up (the load, smoothed). Whoever drives the car feeds the inputs
// below every frame; until both the listener and the car are linked the component
// does nothing at all, so a car nobody linked (the showroom car) stays silent.
// Emitters are made once, at the first linked frame, as children of this object
// named "EngineSound <layer>", so switching the object off silences the set.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"

namespace tarn::engine {

class AudioListener;
class AudioSource;

struct EngineSoundLayer {
  std::string name;  // the emitter is "EngineSound <name>"
  AudioClipPtr clip;
  float minRPM = 0.0F;           // rpm, lower edge of the band played at full weight
  float maxRPM = 3000.0F;        // rpm, upper edge
  float fadeRPM = 500.0F;        // rpm over which the layer fades in below and out above the band
  float referenceRPM = 1500.0F;  // rpm the clip was recorded at: pitch 1 there
  float volume = 1.0F;           // 0..1
  bool operator==(const EngineSoundLayer&) const = default;
};

struct EngineSoundSettings {
  std::vector<EngineSoundLayer> layers;
  float volume = 1.0F;    // 0..1, the whole set
  float minPitch = 0.5F;  // pitch limits of every layer
  float maxPitch = 2.0F;
  float offThrottleVolume = 0.4F;  // share of a layer's volume with no load
  float loadRiseTime = 0.1F;       // s for the load to go from 0 to 1
  float loadFallTime = 0.25F;      // s for the load to go from 1 to 0
  float standstillVolume = 0.85F;  // share of the volume at rest; 1 at the car's top speed
  float minDistance = 5.0F;        // m
  float maxDistance = 150.0F;      // m
  // The reverse-gear whine: played while reversing, louder and higher with speed.
  bool reverseGear = false;
  AudioClipPtr reverseClip;
  float reverseVolume = 0.5F;
  float reverseMinPitch = 0.8F;
  float reverseMaxPitch = 1.4F;
  float reverseFullSpeed = 40.0F;  // km/h at which the whine is loudest and highest
  bool operator==(const EngineSoundSettings&) const = default;
};

class EngineSound : public Component {
 public:
  static constexpr const char* EmitterPrefix = "EngineSound ";
  static constexpr const char* ReverseEmitterName = "EngineSound Reverse";

  EngineSoundSettings settings;

  // ---- inputs ----
  Ref<AudioListener> audioListener;
  Ref<GameObject> car;       // the car the sound belongs to
  float rpmLimit = 7000.0F;  // rpm above which the note no longer rises
  float maxCarSpeed = 0.0F;  // km/h
  float engineRPM = 0.0F;    // rpm
  float carSpeed = 0.0F;     // km/h, not signed
  bool shifting = false;     // a gear change is under way: no load
  bool gasPedalPressed = false;
  bool reversing = false;  // heard only with settings.reverseGear

  // Both links are set: from then on the set sounds.
  bool linked() const { return audioListener && car; }
  bool reverseGear() const { return settings.reverseGear; }
  // 0 (no load) .. 1 (pedal down), smoothed.
  float load() const { return load_; }
  // Layer i's emitter, null before the first linked frame or for a layer without a clip.
  AudioSource* LayerEmitter(std::size_t index) const;
  AudioSource* ReverseEmitter() const { return reverseEmitter_.Get(); }

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void BuildEmitters();
  AudioSource* NewEmitter(const std::string& name, const AudioClipPtr& clip);
  void SetPlaying(bool playing);
  void Mix(float dt);
  float LayerWeight(const EngineSoundLayer& layer, float rpm) const;

  std::vector<Ref<AudioSource>> layerEmitters_;
  Ref<AudioSource> reverseEmitter_;
  bool built_ = false;
  bool builtReverse_ = false;
  bool sounding_ = false;
  float load_ = 0.0F;
};

}  // namespace tarn::engine
