#include "game/traffic/ai/BotTemplateBuilder.h"

#include <array>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/modes/career/AdditionalBotSettings.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/hunting/BotWings.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/traffic/ai/AICarBase.h"
#include "game/traffic/ai/AICarController.h"
#include "game/traffic/ai/BotPhotonRigidbodyView.h"
#include "game/traffic/ai/TrafficBotController.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

using engine::GameObject;

// The ten characters' cars; the faster ones open wings.
constexpr std::array<BotCarModel, 10> kBotCars{{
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

struct BotCarParts {
  GameObject* root = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::BoxCollider* collider = nullptr;
  std::array<engine::WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right
  std::array<engine::Transform*, 4> meshes{};
};

GameObject* Child(GameObject* parent, const std::string& name, int layer, glm::vec3 localPosition) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(layer);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

BotCarParts BuildBody(const std::string& name, glm::vec3 bodySize, float mass) {
  const int layer = engine::LayerMask::NameToLayer(BotTemplateBuilder::Layer);
  BotCarParts car;
  // Instantiating builds the car in one batch: its components wake once it is whole.
  car.root = GameObject::Create(name);
  car.root->SetLayer(layer);
  car.body = car.root->AddComponent<engine::Rigidbody>();
  car.body->SetMass(mass);
  car.collider = car.root->AddComponent<engine::BoxCollider>();
  car.collider->SetCenter({0.0f, BotTemplateBuilder::BodyLift + bodySize.y * 0.5f, 0.0f});
  car.collider->SetSize(bodySize);
  car.root->AddComponent<FloatingOriginTracker>()->Rigidbody = car.body;
  // The master drives the bot; a room's other members follow its view.
  auto* view = car.root->AddComponent<platform::mp::NetworkView>();
  auto* sync = car.root->AddComponent<BotPhotonRigidbodyView>();
  sync->m_Body = car.body;
  view->ObservedComponents.emplace_back(sync);

  GameObject* shell =
      Child(car.root, "Body", layer, {0.0f, BotTemplateBuilder::BodyLift + bodySize.y * 0.5f, 0.0f});
  shell->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::CreateBoxMesh(name + "Body", bodySize));
  shell->AddComponent<engine::MeshRenderer>();

  const float x = BotTemplateBuilder::Track * 0.5f, z = BotTemplateBuilder::WheelBase * 0.5f;
  const std::array<glm::vec3, 4> places{
      glm::vec3(-x, BotTemplateBuilder::WheelHeight, z), glm::vec3(x, BotTemplateBuilder::WheelHeight, z),
      glm::vec3(-x, BotTemplateBuilder::WheelHeight, -z), glm::vec3(x, BotTemplateBuilder::WheelHeight, -z)};
  const std::array<const char*, 4> names{"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  const engine::MeshPtr tyre = engine::CreateBoxMesh(
      name + "Wheel",
      {0.22f, 2.0f * BotTemplateBuilder::WheelRadius, 2.0f * BotTemplateBuilder::WheelRadius});
  for (std::size_t i = 0; i < 4; ++i) {
    auto* wheel = Child(car.root, names[i], layer, places[i])->AddComponent<engine::WheelCollider>();
    wheel->radius = BotTemplateBuilder::WheelRadius;
    wheel->suspensionDistance = BotTemplateBuilder::SuspensionDistance;
    car.wheels[i] = wheel;
    // The mesh is a sibling, so copying the wheel's pose onto it never moves the collider.
    GameObject* mesh = Child(car.root, std::string(names[i]) + "Mesh", layer, places[i]);
    mesh->AddComponent<engine::MeshFilter>()->SetSharedMesh(tyre);
    mesh->AddComponent<engine::MeshRenderer>();
    car.meshes[i] = mesh->transform();
  }
  return car;
}

void AddWings(const BotCarParts& car, glm::vec3 bodySize) {
  const int layer = car.root->layer();
  auto* wings = car.root->AddComponent<BotWings>();
  for (float side : {-1.0f, 1.0f}) {
    GameObject* wing =
        Child(car.root, side < 0.0f ? "Wing_L" : "Wing_R", layer,
              {side * bodySize.x * 0.5f, BotTemplateBuilder::BodyLift + bodySize.y, -bodySize.z * 0.35f});
    wing->transform()->SetLocalScale({side * 0.5f, 0.05f, 0.6f});
    wing->AddComponent<engine::MeshFilter>()->SetSharedMesh(
        engine::CreateBoxMesh("BotWing", glm::vec3(1.0f)));
    wing->AddComponent<engine::MeshRenderer>();
    wings->wings.emplace_back(wing->transform());
  }
  // Closed they sit on the body's edge, open a wing's width beyond it.
  wings->_settings.Positions = {bodySize.x, bodySize.x * 2.0f};
  wings->_settings.Time = 0.6f;
}

// A steering front axle and a driven rear one.
std::vector<AxleInfo> Axles(const BotCarParts& car) {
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

GameObject* BotTemplateBuilder::BuildAICar(const BotCarModel& model) {
  BotCarParts car = BuildBody("Bot" + ToString(model.Type), model.bodySize, model.mass);
  auto* ai = car.root->AddComponent<AICarBase>();
  ai->_rigidbody = car.body;
  ai->_collider = car.collider;
  for (std::size_t i = 0; i < 4; ++i) {
    ai->_wheelColliders.emplace_back(car.wheels[i]);
    ai->_wheelTransforms.emplace_back(car.meshes[i]);
  }
  if (model.wings) AddWings(car, model.bodySize);
  return car.root;
}

GameObject* BotTemplateBuilder::BuildFallback() {
  BotCarParts car = BuildBody("BotFallback", {1.8f, 0.9f, 4.3f}, 1400.0f);
  auto* bot = car.root->AddComponent<TrafficBotController>();
  bot->rb = car.body;
  bot->trafficLayer = engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle"});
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

GameObject* BotTemplateBuilder::BuildPoliceRacer(const BotCarModel& model) {
  BotCarParts car = BuildBody("Racer" + ToString(model.Type), model.bodySize, model.mass);
  auto* racer = car.root->AddComponent<AICarController>();
  racer->rb = car.body;
  racer->trafficLayer = engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle"});
  racer->centerOfMass = {0.0f, -0.3f, 0.0f};
  car.body->SetAngularDrag(1.0f);
  for (engine::WheelCollider* wheel : car.wheels) wheel->sidewaysFriction.stiffness = 2.0f;
  racer->additionalBotSettings =
      engine::Resources::Load<AdditionalBotSettings>(AdditionalBotSettings::AssetPath);
  racer->_defaultConfig.mass = model.mass;
  racer->_defaultConfig.stuckBehaviour = StuckBeahaviourType::MoveBackwards;
  racer->axles = Axles(car);
  return car.root;
}

void BotTemplateBuilder::RegisterTemplates() {
  for (const BotCarModel& model : kBotCars)
    engine::Resources::RegisterTemplate(TemplatePath(model.Type), [model] { return BuildAICar(model); });
  engine::Resources::RegisterTemplate(FallbackPath, [] { return BuildFallback(); });
}

}  // namespace tarn
