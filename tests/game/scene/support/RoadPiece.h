#pragma once

// A pooled road piece as its template builds it: the links, the props resetter and
// two loose props, a dynamic cone and a kinematic sign, each with a collider and a
// mesh renderer on a child (the sign's on an inactive child), plus an empty entry.

#include <glm/glm.hpp>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/EventVisibleObjects.h"
#include "game/scene/road/PhysicRoadReseter.h"
#include "game/scene/road/RoadPathLinker.h"

namespace tarn::test {

struct RoadProp {
  engine::Rigidbody* body = nullptr;
  engine::BoxCollider* collider = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  glm::vec3 localPosition{0.0f};
  glm::vec3 localEuler{0.0f};
};

struct RoadPiece {
  engine::GameObject* root = nullptr;
  RoadPathLinker* linker = nullptr;
  PhysicRoadReseter* resetter = nullptr;
  RoadProp cone;  // dynamic in the template
  RoadProp sign;  // kinematic in the template

  static RoadProp MakeProp(engine::GameObject* parent, const char* name, const glm::vec3& local,
                           const glm::vec3& euler, bool kinematic, bool rendererActive) {
    RoadProp prop;
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(local);
    go->transform()->SetLocalEulerAngles(euler);
    prop.collider = go->AddComponent<engine::BoxCollider>();
    prop.body = go->AddComponent<engine::Rigidbody>();
    prop.body->SetIsKinematic(kinematic);
    engine::GameObject* mesh = engine::GameObject::Create(std::string(name) + "Mesh");
    mesh->transform()->SetParent(go->transform(), false);
    mesh->SetActive(rendererActive);
    prop.renderer = mesh->AddComponent<engine::MeshRenderer>();
    prop.localPosition = local;
    prop.localEuler = euler;
    return prop;
  }

  // Built in one batch, so the resetter wakes with its props set.
  static RoadPiece Build(const glm::vec3& position, bool active = true) {
    engine::World& world = engine::Application::Require().world();
    world.BeginConstruction();
    RoadPiece piece;
    piece.root = engine::GameObject::Create("RoadPiece");
    piece.root->transform()->SetPosition(position);
    piece.cone = MakeProp(piece.root, "Cone", {2.0f, 0.5f, 10.0f}, {0.0f, 30.0f, 0.0f}, false, true);
    piece.sign = MakeProp(piece.root, "Sign", {-6.0f, 2.0f, 25.0f}, {0.0f, 0.0f, 0.0f}, true, false);
    piece.resetter = piece.root->AddComponent<PhysicRoadReseter>();
    piece.resetter->rigidbodies = {piece.cone.body, nullptr, piece.sign.body};
    piece.linker = piece.root->AddComponent<RoadPathLinker>();
    piece.linker->_physicResetter = piece.resetter;
    piece.linker->_visibleObjects = piece.root->AddComponent<EventVisibleObjects>();
    piece.linker->_spawner = piece.root->AddComponent<EventItemSpawner>();
    if (!active) piece.root->SetActive(false);
    world.EndConstruction();
    return piece;
  }

  // What a crash does to a prop: thrown off its place, spinning, its parts switched off.
  static void Knock(RoadProp& prop) {
    prop.body->SetIsKinematic(false);
    prop.body->SetPosition(prop.body->position() + glm::vec3(4.0f, -0.3f, 7.0f));
    prop.body->SetRotation(engine::Euler(80.0f, 10.0f, 45.0f));
    prop.body->SetVelocity({5.0f, 2.0f, 12.0f});
    prop.body->SetAngularVelocity({1.0f, 3.0f, 0.0f});
    prop.body->SetDetectCollisions(false);
    prop.collider->SetEnabled(false);
    prop.renderer->SetEnabled(false);
  }
};

}  // namespace tarn::test
