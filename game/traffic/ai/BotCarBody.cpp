/*
 * Assembles a bot car in code: a root with rigidbody, box collider, origin tracker and network
 * view, then a visible shell, four wheel colliders with their meshes and, on request, wings. Build
 * returns the pieces as BotCarParts, and AddWings takes that result, so it can only follow Build.
 * The parts are direct children of the root placed by local position; the body's size comes from
 * the caller, the wheels' layout from BotTemplateBuilder's constants.
 */
#include "game/traffic/ai/BotCarBody.h"

#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/modes/hunting/BotWings.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/traffic/TrafficTemplateBuilder.h"
#include "game/traffic/ai/BotPhotonRigidbodyView.h"
#include "game/traffic/ai/BotTemplateBuilder.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

using engine::GameObject;

BotCarParts BotCarBody::Build(const std::string& name, glm::vec3 bodySize, float mass) {
  const int layer = engine::LayerMask::NameToLayer(BotTemplateBuilder::Layer);
  BotCarParts car;
  // Instantiating builds the car in one batch: its components wake once it is whole.
  car.root = GameObject::Create(name);
  car.root->SetLayer(layer);
  car.body = car.root->AddComponent<engine::Rigidbody>();
  car.body->SetMass(mass);
  car.collider = car.root->AddComponent<engine::BoxCollider>();
  // Lifting the centre by half the height puts the box's underside at BodyLift whatever the body's
  // size: a 1.4 m high body is centred 0.7 m above it. The shell below uses the same offset and
  // size, so what is seen matches what collides.
  car.collider->SetCenter({0.0f, BotTemplateBuilder::BodyLift + bodySize.y * 0.5f, 0.0f});
  car.collider->SetSize(bodySize);
  car.root->AddComponent<FloatingOriginTracker>()->Rigidbody = car.body;
  // The master drives the bot; a room's other members follow its view.
  auto* view = car.root->AddComponent<platform::mp::NetworkView>();
  auto* sync = car.root->AddComponent<BotPhotonRigidbodyView>();
  sync->m_Body = car.body;
  view->ObservedComponents.emplace_back(sync);

  GameObject* shell = TrafficTemplateBuilder::AddChild(
      car.root, "Body", layer, {0.0f, BotTemplateBuilder::BodyLift + bodySize.y * 0.5f, 0.0f});
  shell->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::CreateBoxMesh(name + "Body", bodySize));
  shell->AddComponent<engine::MeshRenderer>();

  // The root's origin lies midway between the axles and between the sides, so a wheel sits half a
  // track and half a wheelbase from it. Left is negative x and front is positive z, in the order
  // of the names below.
  const float x = BotTemplateBuilder::Track * 0.5f, z = BotTemplateBuilder::WheelBase * 0.5f;
  const std::array<glm::vec3, 4> places{
      glm::vec3(-x, BotTemplateBuilder::WheelHeight, z), glm::vec3(x, BotTemplateBuilder::WheelHeight, z),
      glm::vec3(-x, BotTemplateBuilder::WheelHeight, -z), glm::vec3(x, BotTemplateBuilder::WheelHeight, -z)};
  const std::array<const char*, 4> names{"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  // One mesh serves all four wheels: a box 0.22 m wide along x and a wheel's diameter in height
  // and length.
  const engine::MeshPtr tyre = engine::CreateBoxMesh(
      name + "Wheel",
      {0.22f, 2.0f * BotTemplateBuilder::WheelRadius, 2.0f * BotTemplateBuilder::WheelRadius});
  for (std::size_t i = 0; i < 4; ++i) {
    auto* wheel = TrafficTemplateBuilder::AddChild(car.root, names[i], layer, places[i])
                      ->AddComponent<engine::WheelCollider>();
    wheel->radius = BotTemplateBuilder::WheelRadius;
    wheel->suspensionDistance = BotTemplateBuilder::SuspensionDistance;
    // Collider and mesh are stored under the same index, so wheels[i] and meshes[i] belong to the
    // same corner.
    car.wheels[i] = wheel;
    // The mesh is a sibling, so copying the wheel's pose onto it never moves the collider.
    GameObject* mesh =
        TrafficTemplateBuilder::AddChild(car.root, std::string(names[i]) + "Mesh", layer, places[i]);
    mesh->AddComponent<engine::MeshFilter>()->SetSharedMesh(tyre);
    mesh->AddComponent<engine::MeshRenderer>();
    car.meshes[i] = mesh->transform();
  }
  return car;
}

BotWings* BotCarBody::AddWings(const BotCarParts& car, glm::vec3 bodySize) {
  const int layer = car.root->layer();
  auto* wings = car.root->AddComponent<BotWings>();
  // The side's sign picks name, position and mirroring, and the left wing is added to the list
  // before the right.
  for (float side : {-1.0f, 1.0f}) {
    // For a body 1.8 m wide and 4.5 m long the wings sit at x -0.9 and 0.9, level with the body's
    // top, and 1.575 m behind the centre.
    GameObject* wing = TrafficTemplateBuilder::AddChild(
        car.root, side < 0.0f ? "Wing_L" : "Wing_R", layer,
        {side * bodySize.x * 0.5f, BotTemplateBuilder::BodyLift + bodySize.y, -bodySize.z * 0.35f});
    // The mesh is a unit box, so the scale is the wing's size in metres; the negative x on the
    // left mirrors it.
    wing->transform()->SetLocalScale({side * 0.5f, 0.05f, 0.6f});
    wing->AddComponent<engine::MeshFilter>()->SetSharedMesh(
        engine::CreateBoxMesh("BotWing", glm::vec3(1.0f)));
    wing->AddComponent<engine::MeshRenderer>();
    wings->wings.emplace_back(wing->transform());
  }
  // Closed they sit on the body's edge, open a wing's width beyond it.
  wings->_settings.Positions = {bodySize.x, bodySize.x * 2.0f};
  wings->_settings.Time = 0.6f;
  return wings;
}

}  // namespace tarn
