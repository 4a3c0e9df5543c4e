#pragma once

// The career's bot car templates: one AI car per bot character, registered as
// "Career/Bots/<name>" (the hunting behaviour drives it), and one fallback car,
// "Career/Bots/Fallback", that TrafficBotController drives with its wheels. Each is a
// body with four wheel colliders and their meshes on the layer "BotCar", moved with
// the world's re-centring and seen by a room through its network view. The patrol's
// racers are the same cars driven by AICarController.

#include <cstddef>
#include <glm/glm.hpp>
#include <span>
#include <string>
#include <string_view>

#include "game/remote/sections/BotRecords.h"

namespace tarn::engine {
class GameObject;
}

namespace tarn {

// One bot car as authored.
struct BotCarModel {
  BotType Type = BotType::None;
  glm::vec3 bodySize{1.8f, 0.9f, 4.3f};  // m: width, height, length of the body box
  float mass = 1400.0f;                  // kg
  bool wings = false;                    // carries opening wings
};

class BotTemplateBuilder {
 public:
  static constexpr const char* PathPrefix = "Career/Bots/";
  static constexpr const char* FallbackPath = "Career/Bots/Fallback";
  static constexpr const char* Layer = "BotCar";
  static constexpr float WheelRadius = 0.34f;        // m
  static constexpr float WheelHeight = 0.5f;         // m, the wheel nodes above the car's origin
  static constexpr float SuspensionDistance = 0.3f;  // m
  static constexpr float WheelBase = 2.7f;           // m
  static constexpr float Track = 1.56f;              // m
  static constexpr float BodyLift = 0.4f;            // m of the body's underside above the car's origin
  static constexpr std::size_t ModelCount = 10;

  // Every bot character's car as authored.
  static std::span<const BotCarModel> Models();
  // "Career/Bots/<name>".
  static std::string TemplatePath(BotType type);
  // An AI car (AICarBase) of the model.
  static engine::GameObject* BuildAICar(const BotCarModel& model);
  // The fallback car (TrafficBotController).
  static engine::GameObject* BuildFallback();
  // The patrol's racer car of the model, driven by AICarController; the patrol mode adds
  // what its racers carry beyond the driver.
  static engine::GameObject* BuildPoliceRacer(const BotCarModel& model);
  // Every bot character's car and the fallback car.
  static void RegisterTemplates();

  BotTemplateBuilder() = delete;
};

}  // namespace tarn
