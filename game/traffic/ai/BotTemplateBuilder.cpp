/*
 * Assembles bot cars in code and registers their factories with the resource system. Each builder
 * takes the bare car from BotCarBody, puts one driver component on its root and hands that driver
 * the body, wheels and meshes it needs. The character cars and the fallback are reached through
 * their template paths, while the racer is built by a direct call. Wheel order is shared by all
 * builders: front left, front right, rear left, rear right.
 */
#include "game/traffic/ai/BotTemplateBuilder.h"

#include <array>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/modes/career/AdditionalBotSettings.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/traffic/ai/AICarBase.h"
#include "game/traffic/ai/AICarController.h"
#include "game/traffic/ai/BotCarBody.h"
#include "game/traffic/ai/TrafficBotController.h"

namespace tarn {

namespace {

using engine::GameObject;

// The ten characters' cars; the faster ones open wings.
constexpr std::array<BotCarModel, BotTemplateBuilder::ModelCount> kBotCars{{
    {BotType::Angelica, {1.78f, 0.9f, 4.2f}, 1300.0f, false},
    {BotType::Lora, {1.8f, 0.9f, 4.3f}, 1350.0f, false},
    {BotType::Mike, {1.82f, 0.85f, 4.4f}, 1400.0f, true},
    {BotType::Sam, {1.84f, 0.9f, 4.4f}, 1450.0f, false},
    {BotType::Sarah, {1.82f, 0.85f, 4.35f}, 1380.0f, true},
    {BotType::Tom, {1.9f, 0.95f, 4.6f}, 1550.0f, false},
    {BotType::Mona, {1.86f, 0.85f, 4.5f}, 1420.0f, true},
    {BotType::Lucas, {1.9f, 0.8f, 4.5f}, 1480.0f, true},
    {BotType::Sonya, {1.92f, 0.8f, 4.55f}, 1500.0f, true},
    {BotType::Tina, {1.95f, 0.8f, 4.6f}, 1520.0f, true},
}};

// A steering front axle and a driven rear one.
std::vector<AxleInfo> Axles(const BotCarParts& car) {
  // The indices follow the order in BotCarParts; swapping them would steer the rear wheels or
  // drive the front ones.
  AxleInfo front, rear;
  front.leftWheel = car.wheels[0];
  front.rightWheel = car.wheels[1];
  front.leftWheelMesh = car.meshes[0];
  front.rightWheelMesh = car.meshes[1];
  front.steering = true;
  rear.leftWheel = car.wheels[2];
  rear.rightWheel = car.wheels[3];
  rear.leftWheelMesh = car.meshes[2];
  rear.rightWheelMesh = car.meshes[3];
  rear.motor = true;
  return {front, rear};
}

}  // namespace

std::string BotTemplateBuilder::TemplatePath(BotType type) { return PathPrefix + ToString(type); }

// The span looks into a constant table that lasts as long as the program, so callers may keep it.
std::span<const BotCarModel> BotTemplateBuilder::Models() { return kBotCars; }

GameObject* BotTemplateBuilder::BuildAICar(const BotCarModel& model) {
  BotCarParts car = BotCarBody::Build("Bot" + ToString(model.Type), model.bodySize, model.mass);
  auto* ai = car.root->AddComponent<AICarBase>();
  ai->_rigidbody = car.body;
  ai->_collider = car.collider;
  // Colliders and meshes are added in pairs to keep their indices matched. The front pair must
  // come first, since HuntingMovementNewModule steers the first two colliders.
  for (std::size_t i = 0; i < 4; ++i) {
    ai->_wheelColliders.emplace_back(car.wheels[i]);
    ai->_wheelTransforms.emplace_back(car.meshes[i]);
  }
  // HuntingMovementNewModule looks for BotWings on the car and enables them when it finds them.
  if (model.wings) BotCarBody::AddWings(car, model.bodySize);
  return car.root;
}

GameObject* BotTemplateBuilder::BuildFallback() {
  // The size and mass equal the defaults of BotCarModel, as no character stands behind this car.
  BotCarParts car = BotCarBody::Build("BotFallback", {1.8f, 0.9f, 4.3f}, 1400.0f);
  auto* bot = car.root->AddComponent<TrafficBotController>();
  bot->rb = car.body;
  bot->trafficLayer = engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle"});
  // A centre of mass set 0.3 m down makes the car less ready to roll over in a turn.
  bot->centerOfMass = {0.0f, -0.3f, 0.0f};
  // Its wheels carry all of its driving: a firm grip sideways and the yaw damping keep a
  // fast lane change from turning into a spin.
  bot->controlAngularVelocity = true;
  car.body->SetAngularDrag(1.0f);
  for (engine::WheelCollider* wheel : car.wheels) wheel->sidewaysFriction.stiffness = 2.0f;
  bot->additionalBotSettings =
      engine::Resources::Load<AdditionalBotSettings>(AdditionalBotSettings::AssetPath);
  bot->axles = Axles(car);
  return car.root;
}

// Takes size and mass from the model but leaves its wings flag unread, so a racer comes without
// wings. The grip, damping and mass centre match the fallback car's, and a change to one set does
// not reach the other.
GameObject* BotTemplateBuilder::BuildPoliceRacer(const BotCarModel& model) {
  BotCarParts car = BotCarBody::Build("Racer" + ToString(model.Type), model.bodySize, model.mass);
  auto* racer = car.root->AddComponent<AICarController>();
  racer->rb = car.body;
  racer->trafficLayer = engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle"});
  racer->centerOfMass = {0.0f, -0.3f, 0.0f};
  car.body->SetAngularDrag(1.0f);
  for (engine::WheelCollider* wheel : car.wheels) wheel->sidewaysFriction.stiffness = 2.0f;
  racer->additionalBotSettings =
      engine::Resources::Load<AdditionalBotSettings>(AdditionalBotSettings::AssetPath);
  // The driver's default configuration gets the same mass as the body was built with.
  racer->_defaultConfig.mass = model.mass;
  racer->_defaultConfig.stuckBehaviour = StuckBeahaviourType::MoveBackwards;
  racer->axles = Axles(car);
  return car.root;
}

void BotTemplateBuilder::RegisterTemplates() {
  // Each factory holds its own copy of the model, so it does not depend on the loop variable.
  for (const BotCarModel& model : kBotCars)
    engine::Resources::RegisterTemplate(TemplatePath(model.Type), [model] { return BuildAICar(model); });
  engine::Resources::RegisterTemplate(FallbackPath, [] { return BuildFallback(); });
}

}  // namespace tarn
