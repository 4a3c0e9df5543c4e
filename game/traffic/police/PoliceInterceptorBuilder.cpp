/*
 * Assembles one police car as a tree of objects and hands back pointers to the parts its users
 * need. Build sets up the root with its rigidbody, two box colliders and origin tracker, then adds
 * the body shell, the wheels and finally the controller, which takes the body and wheel handler
 * made before it. Parts recovers the same pointers from a root that already exists, such as a copy
 * of the template, for which RegisterTemplate passes on only Build's root.
 */
#include "game/traffic/police/PoliceInterceptorBuilder.h"

#include <array>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/scene/road/FloatingOriginTracker.h"
#include "game/traffic/TrafficTemplateBuilder.h"
#include "game/traffic/police/DriverRecordChecks.h"
#include "game/traffic/police/PoliceInterceptController.h"
#include "game/traffic/police/WheelColliderHandler.h"

namespace tarn {

using engine::GameObject;

PoliceInterceptorParts PoliceInterceptorBuilder::Build() {
  const int layer = engine::LayerMask::NameToLayer(Layer);
  PoliceInterceptorParts car;
  car.root = GameObject::Create("PoliceInterceptor");
  car.root->SetLayer(layer);
  car.body = car.root->AddComponent<engine::Rigidbody>();
  car.body->SetMass(Mass);
  // The root's origin is at road level, so heights count up from there: 0.35 + 1.0 * 0.5 puts the
  // body's centre at 0.85 m, its underside at 0.35 and its roof at 1.35. The collider and the
  // shell share this centre and must stay aligned.
  const glm::vec3 bodyCentre{0.0f, BodyLift + BodySize.y * 0.5f, 0.0f};
  // Wider and longer than the body and a little above it, clear of the road. It reports
  // only the player's car, so it pairs with nothing but that car's layer: in a crowd of
  // police cars it would otherwise meet every neighbour's body and trigger each step.
  const float catchHeight = BodyLift + BodySize.y + CatchMargin - CatchFloor;
  car.catchTrigger = car.root->AddComponent<engine::BoxCollider>();
  car.catchTrigger->SetIsTrigger(true);
  car.catchTrigger->SetExcludeLayers(~engine::LayerMask::GetMask({CatchLayer}));
  // The height is 0.35 + 1.0 + 0.6 - 0.6 = 1.35 m, so the centre sits at 0.6 + 0.675 = 1.275 and
  // the top at 1.95, one margin above the roof. The margin counts twice across and along, giving
  // 3.1 by 5.8 m.
  car.catchTrigger->SetCenter({0.0f, CatchFloor + catchHeight * 0.5f, 0.0f});
  car.catchTrigger->SetSize({BodySize.x + 2.0f * CatchMargin, catchHeight, BodySize.z + 2.0f * CatchMargin});

  // The solid box sits on the same object as the catch trigger. Parts tells the two apart by the
  // trigger flag alone, so this one must stay a non-trigger.
  auto* box = car.root->AddComponent<engine::BoxCollider>();
  box->SetCenter(bodyCentre);
  box->SetSize(BodySize);
  car.root->AddComponent<FloatingOriginTracker>()->Rigidbody = car.body;

  GameObject* shell = TrafficTemplateBuilder::AddChild(car.root, "Body", layer, bodyCentre);
  shell->AddComponent<engine::MeshFilter>()->SetSharedMesh(
      engine::CreateBoxMesh("InterceptorBody", BodySize));
  shell->AddComponent<engine::MeshRenderer>();

  auto* handler = car.root->AddComponent<WheelColliderHandler>();
  // The handler's Awake copies these settings onto the colliders, so both they and the wheel
  // references below must be filled in before Awake runs. That is why Build belongs inside a
  // construction batch.
  handler->wheelSettingsFront =
      driver_records::LoadChecked<WheelColliderSettingsSO>(WheelColliderSettingsSO::FrontAssetPath);
  handler->wheelSettingsRear =
      driver_records::LoadChecked<WheelColliderSettingsSO>(WheelColliderSettingsSO::RearAssetPath);
  // Half the track and half the wheel base put the wheels at x = ±0.8 and z = ±1.4 m around the
  // origin, with +z as the front.
  const float x = Track * 0.5f, z = WheelBase * 0.5f;
  const std::array<glm::vec3, 4> places{glm::vec3(-x, WheelHeight, z), glm::vec3(x, WheelHeight, z),
                                        glm::vec3(-x, WheelHeight, -z), glm::vec3(x, WheelHeight, -z)};
  const std::array<const char*, 4> names{"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  // These point at the handler's own members, so the loop fills the handler directly. Places,
  // names and wheels are matched by index and must keep one order: front left, front right, rear
  // left, rear right.
  const std::array<Wheel*, 4> wheels{&handler->frontLeft, &handler->frontRight, &handler->rearLeft,
                                     &handler->rearRight};
  // One mesh serves all four wheels. Its 0.86 m height and length match twice the default wheel
  // radius of 0.43 m.
  const engine::MeshPtr tyre = engine::CreateBoxMesh("InterceptorWheel", {0.24f, 0.86f, 0.86f});
  for (std::size_t i = 0; i < 4; ++i) {
    wheels[i]->collider = TrafficTemplateBuilder::AddChild(car.root, names[i], layer, places[i])
                              ->AddComponent<engine::WheelCollider>();
    // The mesh is a sibling, so copying the wheel's pose onto it never moves the collider.
    GameObject* mesh =
        TrafficTemplateBuilder::AddChild(car.root, std::string(names[i]) + "Mesh", layer, places[i]);
    mesh->AddComponent<engine::MeshFilter>()->SetSharedMesh(tyre);
    mesh->AddComponent<engine::MeshRenderer>();
    wheels[i]->visual = mesh->transform();
  }

  auto* controller = car.root->AddComponent<PoliceInterceptController>();
  controller->rb = car.body;
  controller->wheelHandlerSource = handler;
  controller->data = driver_records::LoadChecked<PoliceInterceptAI>(PoliceInterceptAI::AssetPath);
  controller->movementSettings =
      driver_records::LoadChecked<BotMovementSettingsSO>(BotMovementSettingsSO::AssetPath);
  controller->BehaviorPreset = driver_records::LoadChecked<BotBehaviorPreset>(BotBehaviorPreset::AssetPath);
  car.wheels = handler;
  car.controller = controller;
  return car;
}

PoliceInterceptorParts PoliceInterceptorBuilder::Parts(GameObject* root) {
  PoliceInterceptorParts car;
  // A null root yields a record whose pointers are all null.
  if (root == nullptr) return car;
  car.root = root;
  car.body = root->GetComponent<engine::Rigidbody>();
  car.wheels = root->GetComponent<WheelColliderHandler>();
  car.controller = root->GetComponent<PoliceInterceptController>();
  // If a mode adds another trigger box to the root, the last one in the list is taken as the catch
  // trigger.
  for (engine::BoxCollider* box : root->GetComponents<engine::BoxCollider>())
    if (box->isTrigger()) car.catchTrigger = box;
  return car;
}

void PoliceInterceptorBuilder::RegisterTemplate() {
  engine::Resources::RegisterTemplate(TemplatePath, [] { return Build().root; });
}

}  // namespace tarn
