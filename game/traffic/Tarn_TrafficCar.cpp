#include "game/traffic/Tarn_TrafficCar.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"

namespace tarn {

namespace {

// Shared by every traffic car of one application.
struct TrafficCarShared {
  int detectorLayers = 0;
  bool detectorLayersInitialized = false;
};

// Euler(degrees, 0, 0) to the last bit, without the two turns of no angle: Euler multiplies
// the turn about x between two of them, each exactly the identity, and that product is kept.
glm::quat SpinAboutRight(float degrees) {
  return engine::QuaternionIdentity() * engine::AngleAxis(degrees, engine::Vector3Right) *
         engine::QuaternionIdentity();
}

}  // namespace

Tarn_TrafficCar::Tarn_TrafficCar() {
  _spareAssignedNodes.reserve(SpareNodes);
  std::set<TrafficOnPlayer*> nodes;
  for (std::size_t i = 0; i < BuiltSpareNodes; ++i) {
    nodes.insert(nullptr);
    _spareAssignedNodes.push_back(nodes.extract(nodes.begin()));
  }
}

void Tarn_TrafficCar::ChangeSpeed(float newSpeed) {
  currentSpeed = newSpeed;
  _maximumSpeed = newSpeed;
  maximumSpeed = newSpeed;
}

void Tarn_TrafficCar::ResetSettings() {
  if (!rigid) return;
  rigid->SetVelocity(glm::vec3(0.0f));
  rigid->SetAngularVelocity(glm::vec3(0.0f));
  OnCollider();
}

void Tarn_TrafficCar::OnCollider() {
  if (bodyCollider) bodyCollider->SetEnabled(true);
}

void Tarn_TrafficCar::OffCollider() {
  if (bodyCollider) bodyCollider->SetEnabled(false);
}

void Tarn_TrafficCar::OnSound() {
  if (gameObject()->activeInHierarchy() && engineSoundSource) engineSoundSource->Play();
}

void Tarn_TrafficCar::OffSound() {
  if (gameObject()->activeInHierarchy() && engineSoundSource) engineSoundSource->Stop();
}

tarn::Linker* Tarn_TrafficCar::Linker() const { return tarn::Linker::Instance(); }

int Tarn_TrafficCar::DetectorLayers() {
  TrafficCarShared& shared = engine::Statics<TrafficCarShared>();
  if (!shared.detectorLayersInitialized) {
    shared.detectorLayers = engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle", "BotCar"});
    shared.detectorLayersInitialized = true;
  }
  return shared.detectorLayers;
}

// ---- life cycle ----

void Tarn_TrafficCar::Start() { DetectorLayers(); }
void Tarn_TrafficCar::OnEnable() { OnSound(); }
void Tarn_TrafficCar::OnDisable() { OffSound(); }

void Tarn_TrafficCar::Update() {
  if (const Tarn_PlayerHandler* link = tarn_PlayerHandler.Get()) playerSpeed = link->speed;
  const float dt = engine::Time::deltaTime();
  LookAhead(dt);
  TurnWheels(dt);
}

void Tarn_TrafficCar::LookAhead(float dt) {
  engine::Transform* self = transform();
  const glm::vec3 position = self->position();
  engine::RaycastHit hit;
  // The car's own body is left out before the sweep: the box starts inside it, and
  // testing that overlap was most of the cast's cost (it was never reported).
  engine::QueryFilter filter;
  filter.layerMask = DetectorLayers();
  filter.ignoreBody = rigid.Get();
  const bool cast = engine::PhysicsWorld::Get().BoxCast(position + glm::vec3(0.0f, LookAheadHeight, 0.0f),
                                                        LookAheadHalfExtents, self->rotation(),
                                                        self->forward(), LookAheadDistance, &hit, filter);
  // Only a body is traffic to follow: a static barrier in the lane is not.
  engine::Collider* obstacle = cast ? hit.collider() : nullptr;
  if (obstacle == nullptr || obstacle->attachedRigidbody() == nullptr) {
    brakingOn = false;
    maximumSpeed = engine::Lerp(maximumSpeed, _maximumSpeed, 3.0f * dt);
    return;
  }
  brakingOn = true;
  // Pivot to pivot: the leader's own length is in the number.
  distance =
      engine::Lerp(distance, engine::Distance(position, obstacle->transform()->position()), 10.0f * dt);
  const Tarn_TrafficCar* leader = obstacle->GetComponentInParent<Tarn_TrafficCar>();
  const float followSpeed = leader != nullptr ? leader->maximumSpeed : _maximumSpeed;
  maximumSpeed =
      engine::Lerp(maximumSpeed, followSpeed * engine::Clamp01(distance / minDistanceToCar), 5.0f * dt);
}

bool Tarn_TrafficCar::SeenByCamera() const {
  const engine::Camera* camera = engine::Camera::main();
  // With no main camera nothing tells where the view is, so the car counts as seen.
  if (camera == nullptr || camera->orthographic()) return true;
  const glm::vec3 v = camera->WorldToViewportPoint(transform()->position());
  const float depth = v.z;
  if (depth < -VisibleRadius || depth > camera->farClipPlane() + VisibleRadius) return false;
  if (depth <= VisibleRadius) return true;  // round the camera: too near to tell from the centre
  // The car's reach in viewport units at its depth, across the height and the width.
  const float halfHeight = depth * std::tan(0.5f * camera->fieldOfView() * engine::Deg2Rad);
  const float marginY = VisibleRadius / (2.0f * halfHeight);
  const float marginX = marginY / std::max(camera->aspect(), 1e-3f);
  return v.x >= -marginX && v.x <= 1.0f + marginX && v.y >= -marginY && v.y <= 1.0f + marginY;
}

void Tarn_TrafficCar::TurnWheels(float dt) {
  if (brakingOn) return;
  if (const engine::Rigidbody* body = rigid.Get())
    desiredSpeed = engine::Magnitude(body->velocity()) > 1.0f ? WheelSpinSpeed : 0.0f;
  // The spin is only drawn: a car out of the view keeps its wheels where they are.
  if (!SeenByCamera()) return;
  for (const engine::Ref<engine::Transform>& wheel : wheelModels) {
    // Kept within a turn: the angle is all that shows, and a growing float loses the step.
    wheelRotation = engine::Repeat(wheelRotation + desiredSpeed * 20.0f * dt, 360.0f);
    if (engine::Transform* model = wheel.Get()) model->SetLocalRotation(SpinAboutRight(wheelRotation));
  }
}

// ---- the drive ----

void Tarn_TrafficCar::FixedUpdate() {
  engine::Rigidbody* body = rigid.Get();
  if (body == nullptr || IsResetRoad) return;
  const float dt = engine::Time::fixedDeltaTime();
  const float cap = maximumSpeed + 0.1f * playerSpeed;

  if (brakingOn && distance <= minDistanceToCar) {
    const float fade = engine::Clamp01(brakingStrength * dt);
    body->SetVelocity(engine::Lerp(body->velocity(), glm::vec3(0.0f), fade));
    body->SetAngularVelocity(engine::Lerp(body->angularVelocity(), glm::vec3(0.0f), fade));
    return;
  }

  // Following, the gap in metres doubles as the speed in m/s: the closer, the slower.
  const float target = brakingOn ? engine::Min(distance, cap) : cap;
  speed += (target - speed) * engine::Clamp01(2.0f * dt);
  currentSpeed += (speed - currentSpeed) * engine::Clamp01(2.0f * dt);
  desiredSpeed = engine::Clamp(currentSpeed, 0.0f, cap);

  // Easing an upright car to upright would move nothing but still teleport its body.
  const glm::quat rotation = body->rotation();
  glm::quat upright = rotation;
  if (rotation != engine::QuaternionIdentity()) {
    upright = engine::Slerp(rotation, engine::QuaternionIdentity(), 3.0f * dt);
    body->SetRotation(upright);
  }
  const glm::vec3 forward = upright * engine::Vector3Forward;
  const auto steer = [&] {
    body->SetVelocity(engine::Slerp(body->velocity(), forward * desiredSpeed, 3.0f * dt));
    body->SetAngularVelocity(engine::Slerp(body->angularVelocity(), glm::vec3(0.0f), 10.0f * dt));
  };
  steer();

  const tarn::Linker* linker = Linker();
  const Tarn_GamePlayHandler* gameplay = linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
  if (gameplay != nullptr && gameplay->NeedLinePath) return;

  if (desiredSpeed < 0.1f) {
    body->SetVelocity(engine::Lerp(body->velocity(), glm::vec3(0.0f), 5.0f * dt));
    body->SetAngularVelocity(engine::Lerp(body->angularVelocity(), glm::vec3(0.0f), 10.0f * dt));
  } else {
    steer();
  }
}

void Tarn_TrafficCar::Assign(TrafficOnPlayer* entry) {
  if (AssignedPlayers.contains(entry)) return;
  if (_spareAssignedNodes.empty()) {
    AssignedPlayers.insert(entry);
    return;
  }
  std::set<TrafficOnPlayer*>::node_type node = std::move(_spareAssignedNodes.back());
  _spareAssignedNodes.pop_back();
  node.value() = entry;
  AssignedPlayers.insert(std::move(node));
}

void Tarn_TrafficCar::Unassign(TrafficOnPlayer* entry) {
  std::set<TrafficOnPlayer*>::node_type node = AssignedPlayers.extract(entry);
  if (node.empty()) return;
  if (_spareAssignedNodes.size() < SpareNodes) _spareAssignedNodes.push_back(std::move(node));
}

}  // namespace tarn
