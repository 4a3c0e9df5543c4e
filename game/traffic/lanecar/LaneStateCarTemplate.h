#pragma once

// "Traffic/LaneStateCar": one lane state-machine car, registered as a template that no
// scene or pool carries (the traffic pool lists only the models of
// Traffic/TrafficCars). Its body is as the car's editor reset leaves it; a solid box
// on "TrafficCar", a sorted box caster ahead and one beside each flank, lamps for the
// four signal lists, four wheels, the engine clip and its settings asset in m/s.

#include <glm/glm.hpp>

namespace tarn::engine {
class GameObject;
}

namespace tarn {

class LaneStateCarTemplate {
 public:
  static constexpr const char* Path = "Traffic/LaneStateCar";
  static constexpr const char* SettingsPath = "Traffic/LaneStateCarSettings";
  static constexpr const char* EngineClipPath = "Audio/Traffic/EngineCar";
  static constexpr const char* CarLayer = "TrafficCar";

  static constexpr glm::vec3 BodySize{1.8f, 1.45f, 4.5f};  // m: width, height from the road up, length
  static constexpr float WheelRadius = 0.32f;              // m
  static constexpr float WheelBase = 2.7f;                 // m between the axles
  static constexpr float Track = 1.55f;                    // m between the wheels of an axle
  static constexpr float LaneWidth = 3.5f;                 // m, the offset of a flank caster
  static constexpr float CastHeight = 0.8f;                // m above the road
  static constexpr float LookAhead = 10.0f;                // m the forward box sweeps
  static constexpr float FlankReach = 6.0f;                // m a flank caster covers behind and ahead
  static constexpr int CasterHits = 4;                     // hits each caster keeps, nearest first

  // One car (active), its components' fields set; Instantiate it through the template
  // so that they are set before the car is created.
  static engine::GameObject* Build();
  static void RegisterTemplate();

  LaneStateCarTemplate() = delete;
};

}  // namespace tarn
