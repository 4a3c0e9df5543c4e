#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/EngineSound.h"
#include "engine/json/Fields.h"

namespace tarn {

// One engine-sound set as authored (assets/Audio/EngineSets/<name>.json): its layers
// name their clips by resource path.
struct EngineSoundSetRecord {
  struct Layer {
    std::string name;
    std::string clip;              // resource path of the clip record
    float minRPM = 0.0f;           // rpm, the band played at full weight
    float maxRPM = 3000.0f;        // rpm
    float fadeRPM = 500.0f;        // rpm of fade beside the band
    float referenceRPM = 1500.0f;  // rpm the clip was recorded at
    float volume = 1.0f;           // 0..1
    TARN_FIELDS(name, clip, minRPM, maxRPM, fadeRPM, referenceRPM, volume)
  };
  std::vector<Layer> layers;
  float volume = 1.0f;  // 0..1, the whole set
  float minPitch = 0.5f, maxPitch = 2.0f;
  float offThrottleVolume = 0.4f;                  // share of a layer's volume with the pedal up
  float minDistance = 5.0f, maxDistance = 150.0f;  // m
  bool reverseGear = false;                        // the set plays the reverse whine
  std::string reverseClip;
  TARN_FIELDS(layers, volume, minPitch, maxPitch, offThrottleVolume, minDistance, maxDistance, reverseGear,
              reverseClip)

  // The engine component's settings, clips loaded (a missing clip leaves its layer silent).
  engine::EngineSoundSettings ToSettings() const;
  static std::shared_ptr<EngineSoundSetRecord> Load(const std::string& path);
};

// What a car object carries beside its physics and body, as authored
// (assets/Cars/<key>/Equipment.json). Positions are in the car's frame; lamps, mounts
// and the dashboard are placed from the body's size.
struct CarEquipment {
  // Engine-sound sets: the first heard from outside, the second (when there is one)
  // from the interior view.
  std::vector<std::string> engineSounds;
  std::vector<glm::vec3> exhausts;  // m, tail pipes
  bool flameOnCutOff = false;       // the pipes spit flames on the rev limiter
  bool policeSignal = false;        // signal lights, siren and the light bar
  std::string sirenClip;
  bool seasonalFireworks = false;  // the seasonal car's fireworks, played after a quest grants a car
  TARN_FIELDS(engineSounds, exhausts, flameOnCutOff, policeSignal, sirenClip, seasonalFireworks)

  // The record at "Cars/<key>/Equipment", or null.
  static std::shared_ptr<CarEquipment> ForCar(const std::string& key);
};

}  // namespace tarn
