#pragma once

// The road traffic's car templates: plain bodies that the lane traffic drives by
// setting their velocity, with none of the vehicle kit (no controller, wheel colliders,
// road scorer or tuning). One template per model authored in
// assets/Traffic/TrafficCars.json, registered as "Traffic/<name>". A template's root
// comes inactive: a pooled car stays parked until the traffic manager activates it.

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn::engine {
class GameObject;
}

namespace tarn {

// One traffic car model as authored.
struct TrafficCarModel {
  std::string name;                                     // the template is "Traffic/<name>"
  glm::vec3 bodySize{1.8f, 1.45f, 4.5f};                // m: width, height from the road up, length
  float mass = 1400.0f;                                 // kg
  float wheelRadius = 0.32f;                            // m
  float wheelWidth = 0.22f;                             // m
  float wheelBase = 2.7f;                               // m between the axles
  float track = 1.55f;                                  // m between the wheels of an axle
  std::string engineSound = "Audio/Traffic/EngineCar";  // clip path, looped while the car drives
  float enginePitch = 1.0f;
  TARN_FIELDS(name, bodySize, mass, wheelRadius, wheelWidth, wheelBase, track, engineSound, enginePitch)

  // Empty when the model can be built, else what is wrong with it.
  std::string Problem() const;
};

struct TrafficCarsData {
  static constexpr std::string_view AssetPath = "Traffic/TrafficCars";

  std::vector<TrafficCarModel> Cars;
  TARN_FIELDS(Cars)
};

class TrafficTemplateBuilder {
 public:
  static constexpr const char* PathPrefix = "Traffic/";
  static constexpr const char* BodyMaterialPath = "Physics/Materials/TrafficBody";
  static constexpr const char* CarLayer = "TrafficCar";
  static constexpr const char* VolumeLayer = "TrafficCarVolume";
  static constexpr const char* VolumeName = "TriggerVolume";
  // m: the body must rise above the look-ahead box cast (1 m up, 0.5 m half height)
  // far enough for a following car's cast to meet it.
  static constexpr float MinBodyHeight = 1.2f;
  static constexpr float VolumeMargin = 0.3f;  // m the trigger volume reaches past the body on each side
  static constexpr float VolumeLift =
      0.25f;  // m of the volume's underside above the road: it never touches it
  static constexpr float EngineVolume = 0.6f;
  static constexpr float EngineMinDistance = 5.0f;   // m
  static constexpr float EngineMaxDistance = 80.0f;  // m

  // "Traffic/<name>".
  static std::string TemplatePath(std::string_view name);
  // The paths RegisterTemplates registered in this application, in authored order.
  static const std::vector<std::string>& TemplatePaths();
  // One car of the model, its root inactive. The model is taken as it is (see Problem).
  static engine::GameObject* Build(const TrafficCarModel& model);
  // Registers a template for every model of the asset that can be built; a model that
  // cannot is logged and left out. Registering again replaces the list. Returns how
  // many templates were registered.
  static int RegisterTemplates();
  // A new child of `parent` on `layer` at `localPosition`: the car builders' parts (the
  // race and duel bots' and the interceptor's too).
  static engine::GameObject* AddChild(engine::GameObject* parent, const std::string& name, int layer,
                                      glm::vec3 localPosition);

  TrafficTemplateBuilder() = delete;
};

}  // namespace tarn
