/*
 * Builds a complete lane car in code from boxes, lamps, casters, wheels and sound, and registers
 * the builder under a path. Build makes the root with its TrafficCar, then hangs the parts below
 * it and stores them in the car's fields, through which the driving states reach the casters.
 * Positions are local to the root, which sits at ground level under the middle of the body, with z
 * pointing forward. Missing settings or a missing engine sound are logged and the car is still
 * returned.
 */
#include "game/traffic/lanecar/LaneStateCarTemplate.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/scene/world/Tarn_LightBox.h"
#include "game/traffic/lanecar/TrafficCar.h"
#include "game/traffic/lanecar/TrafficSignals.h"
#include "game/traffic/lanecar/TrafficSound.h"
#include "game/traffic/lanecar/TrafficWheel.h"
#include "game/traffic/sensors/Casters.h"

namespace tarn {

namespace {

using engine::GameObject;

constexpr const char* kLitShader = "Lit";
constexpr glm::vec3 kLampSize{0.3f, 0.15f, 0.05f};  // m

// The layer is copied once, at creation, so the parent's layer must be set before its children are
// made. SetParent with false does not hold on to the child's world pose, and the offset then
// counts from the parent.
GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 localPosition) {
  GameObject* go = GameObject::Create(name);
  go->SetLayer(parent->layer());
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(localPosition);
  return go;
}

engine::MeshRenderer* AddBox(GameObject* go, const std::string& mesh, glm::vec3 size) {
  go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::CreateBoxMesh(mesh, size));
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  // One material per box, so a change to one lamp's material leaves the other boxes as they are.
  renderer->SetSharedMaterial(engine::Material::Create(kLitShader));
  return renderer;
}

engine::Ref<Tarn_LightBox> Lamp(GameObject* root, const std::string& name, glm::vec3 at,
                                engine::Color color) {
  GameObject* go = Child(root, name, at);
  auto* lamp = go->AddComponent<Tarn_LightBox>();
  lamp->boxRenderer = AddBox(go, "LaneStateCarLamp", kLampSize);
  lamp->color = color;
  return lamp;
}

// The traffic and the players' cars, never the road or the car's own trigger volume.
engine::LayerMask SensedLayers() { return engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle"}); }

Vistel::BoxCaster* Caster(GameObject* root, const std::string& name, const Vistel::BoxcastSettings& settings,
                          Vistel::Shared::UpdateType type) {
  auto* caster = Child(root, name, glm::vec3(0.0f))->AddComponent<Vistel::BoxCaster>(settings);
  caster->SetSortedByDistance(true);
  caster->SetCastOptions(type);
  return caster;
}

void AddCasters(GameObject* root, TrafficCar& car) {
  using LT = LaneStateCarTemplate;
  Vistel::BoxcastSettings ahead;
  // From just past the bumper: a box starting inside the body would report the car itself.
  ahead.from = {0.0f, LT::CastHeight, LT::BodySize.z * 0.5f + 1.0f};
  // Half sizes: the swept box is as wide as the body and 0.8 m high.
  ahead.extents = {LT::BodySize.x * 0.5f, 0.4f};
  ahead.distance = LT::LookAhead;
  ahead.maxHits = LT::CasterHits;
  ahead.layerMask = SensedLayers();
  ahead.querryTriggers = engine::QueryTriggerInteraction::Ignore;
  car.forwardCaster = Caster(root, "ForwardCaster", ahead, Vistel::Shared::UpdateType::PerPhysicsStep);

  // The flanks sweep the neighbouring lane from behind the car to ahead of it; the lane
  // change casts them when it looks, so the updater leaves them alone.
  for (const float side : {-1.0f, 1.0f}) {
    // Starts from the forward settings, so the hit limit, layer mask and ignored triggers are the
    // same on all three casters.
    Vistel::BoxcastSettings flank = ahead;
    flank.from = {side * LT::LaneWidth, LT::CastHeight, -LT::FlankReach};
    flank.extents = {LT::BodySize.x * 0.5f, 0.4f};
    // Twice the reach, because the sweep starts that far behind the car's middle: a reach of 6 m
    // would cover z from -6 to +6.
    flank.distance = 2.0f * LT::FlankReach;
    Vistel::BoxCaster* caster =
        Caster(root, side < 0.0f ? "LeftCaster" : "RightCaster", flank, Vistel::Shared::UpdateType::None);
    (side < 0.0f ? car.leftCaster : car.rightCaster) = caster;
  }
}

void AddLights(GameObject* root, TrafficSignals& signals) {
  using LT = LaneStateCarTemplate;
  // Lamps sit 0.25 m in from the body's sides. On a body 2 m wide that is x = ±0.75, with the
  // indicators at ±0.9. The two overlap sideways, so the indicators hang 0.2 m lower, which leaves
  // 0.05 m between the 0.15 m high boxes.
  const float x = LT::BodySize.x * 0.5f - 0.25f, y = LT::BodySize.y * 0.6f;
  const float front = LT::BodySize.z * 0.5f, back = -front;
  const engine::Color white = engine::Color::white(), red = engine::Color::red();
  const engine::Color amber(1.0f, 0.55f, 0.0f, 1.0f);
  signals.headLights = {Lamp(root, "HeadLight_L", {-x, y, front}, white),
                        Lamp(root, "HeadLight_R", {x, y, front}, white)};
  signals.brakeLights = {Lamp(root, "BrakeLight_L", {-x, y, back}, red),
                         Lamp(root, "BrakeLight_R", {x, y, back}, red)};
  // Front and rear of one side form a list, so a turn signal can show at both ends of the car.
  signals.signalRightLights = {Lamp(root, "Indicator_FR", {x + 0.15f, y - 0.2f, front}, amber),
                               Lamp(root, "Indicator_RR", {x + 0.15f, y - 0.2f, back}, amber)};
  signals.signalLeftLights = {Lamp(root, "Indicator_FL", {-x - 0.15f, y - 0.2f, front}, amber),
                              Lamp(root, "Indicator_RL", {-x - 0.15f, y - 0.2f, back}, amber)};
}

std::vector<engine::Ref<engine::Transform>> AddWheels(GameObject* root) {
  using LT = LaneStateCarTemplate;
  // The radius is also the height of the wheel's centre, which puts its lower edge at the root's
  // ground level.
  const float x = LT::Track * 0.5f, z = LT::WheelBase * 0.5f, r = LT::WheelRadius;
  struct Place {
    const char* name;
    glm::vec3 at;
  };
  const Place places[] = {
      {"Wheel_FL", {-x, r, z}}, {"Wheel_FR", {x, r, z}}, {"Wheel_RL", {-x, r, -z}}, {"Wheel_RR", {x, r, -z}}};
  std::vector<engine::Ref<engine::Transform>> wheels;
  for (const Place& place : places) {
    GameObject* wheel = Child(root, place.name, place.at);
    AddBox(wheel, "LaneStateCarWheel", {0.2f, 2.0f * r, 2.0f * r});
    wheels.emplace_back(wheel->transform());
  }
  return wheels;
}

}  // namespace

GameObject* LaneStateCarTemplate::Build() {
  GameObject* root = GameObject::Create("LaneStateCar");
  // Set before any child exists, since Child copies it.
  root->SetLayer(engine::LayerMask::NameToLayer(CarLayer));
  auto* car = root->AddComponent<TrafficCar>();
  // Runs before the fields below are filled, so a reset cannot wipe them.
  car->EditorReset();

  auto* body = root->AddComponent<engine::BoxCollider>();
  // Half the height up, so the box's underside lies at y = 0, level with the root.
  body->SetCenter({0.0f, BodySize.y * 0.5f, 0.0f});
  body->SetSize(BodySize);
  car->bodyCollider = body;
  AddBox(Child(root, "Body", {0.0f, BodySize.y * 0.5f, 0.0f}), "LaneStateCarBody", BodySize);

  car->settingsData = engine::Resources::Load<TrafficCarSettingsData>(SettingsPath);
  if (car->settingsData == nullptr)
    engine::Debug::LogError(std::string("[LaneStateCar] no settings at ") + SettingsPath +
                            ": the car keeps no speeds");
  car->forwardAxile = Child(root, "ForwardAxle", {0.0f, WheelRadius, WheelBase * 0.5f})->transform();
  AddCasters(root, *car);

  auto* signals = root->AddComponent<TrafficSignals>();
  AddLights(root, *signals);
  car->trafficSignals = signals;
  car->NeedLights = true;

  auto* wheel = root->AddComponent<TrafficWheel>();
  wheel->wheels = AddWheels(root);
  car->trafficWheel = wheel;

  auto* sound = root->AddComponent<TrafficSound>();
  sound->engineSound = engine::AudioClip::Load(EngineClipPath);
  if (!sound->engineSound)
    engine::Debug::LogWarning(std::string("[LaneStateCar] no engine sound at ") + EngineClipPath);
  car->trafficSounds = sound;
  return root;
}

// Passes Build itself, not a finished car, and has to run before anything asks for Path.
void LaneStateCarTemplate::RegisterTemplate() { engine::Resources::RegisterTemplate(Path, &Build); }

}  // namespace tarn
