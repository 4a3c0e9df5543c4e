/*
 * Works out steering, throttle and brake in the physics step and passes them to the car's input
 * stage in the frame update. The navigation mode picks a target point and a speed, DriveTowards
 * turns these into the four input values, and Halt replaces them when there is nothing to drive
 * to. Update copies the values into the shared record, so the car sees the result of the latest
 * physics step.
 */
#include "game/vehicle/addons/Kestro_AI.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <limits>
#include <memory>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Inputs.h"

namespace tarn {

namespace {
constexpr float kThrottleBand = 10.0f;  // km/h below the target at which the throttle is full
constexpr float kBrakeBand = 20.0f;     // km/h above the target at which the brake is full
constexpr float kSpeedSlack = 5.0f;     // km/h over the target before braking
}  // namespace

Kestro_AI::Kestro_AI() : _inputs(std::make_shared<Kestro_Inputs>()) {}
Kestro_AI::~Kestro_AI() = default;

void Kestro_AI::OnEnable() {
  if (!AttachToController()) return;
  Kestro_CarController* car = CarController();
  if (Kestro_OtherAddons* addons = car->OtherAddonsManager()) addons->AI(this);
  // Remembers that the spawn was announced, so OnDisable neither releases the input nor announces
  // an end for a driver that never attached to a car.
  _announced = true;
  Kestro_Events::Event_OnKestroAISpawned(this);
  if (Kestro_Input* input = car->Inputs()) input->OverrideInputs(_inputs);
}

void Kestro_AI::OnDisable() {
  if (!_announced) return;
  _announced = false;
  if (Kestro_CarController* car = CarController())
    if (Kestro_Input* input = car->Inputs()) input->DisableOverrideInputs();
  Kestro_Events::Event_OnKestroAIDestroyed(this);
}

void Kestro_AI::Update() {
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  _inputs->throttleInput = throttleInput;
  _inputs->steerInput = steerInput;
  _inputs->brakeInput = brakeInput;
  _inputs->handbrakeInput = handbrakeInput;
  if (Kestro_Input* input = car->Inputs()) input->OverrideInputs(_inputs);
}

void Kestro_AI::FixedUpdate() { Navigation(); }

// The handbrake value is left as it was.
void Kestro_AI::Halt() {
  throttleInput = 0.0f;
  steerInput = 0.0f;
  brakeInput = 1.0f;
}

void Kestro_AI::FindTarget() {
  _targetSearchTimer -= engine::Time::deltaTime();
  // A target that has vanished is searched for at once; a live one is kept until the timer runs
  // out, since the search walks through every transform.
  if (_targetSearchTimer > 0.0f && targetChase.Get() != nullptr) return;
  _targetSearchTimer = TargetSearchInterval;
  const glm::vec3 from = transform()->position();
  float best = std::numeric_limits<float>::max();
  engine::GameObject* nearest = nullptr;
  for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>()) {
    engine::GameObject* object = t->gameObject();
    if (!object->CompareTag(targetTag)) continue;
    const float d = glm::distance(from, t->position());
    if (d < best) {
      best = d;
      nearest = object;
    }
  }
  // Null when nothing carries the tag, which makes Navigation halt the car.
  targetChase = nearest;
}

void Kestro_AI::DriveTowards(const glm::vec3& target, float targetSpeed) {
  const Kestro_CarController* car = CarController();
  const glm::vec3 local = transform()->InverseTransformPoint(target);
  // The angle off the nose, positive to the right. A target 10 m ahead and 10 m to the right gives
  // 45 degrees and so full steer; one behind the car is clamped to full steer too.
  const float angle = glm::degrees(std::atan2(local.x, local.z));
  const float steer = std::clamp(angle / FullSteerAngle, -1.0f, 1.0f);
  // Halves the remaining difference on each physics step: from 0 towards 1 it gives 0.5, then
  // 0.75.
  steerInput = smoothedSteer ? steerInput + (steer - steerInput) * 0.5f : steer;
  if (limitSpeed) targetSpeed = std::min(targetSpeed, maximumSpeed);
  if (const Kestro_AIBrakeZone* zone = brakeZone.Get())
    targetSpeed = std::min(targetSpeed, zone->targetSpeed);
  const float speed = car->speed;
  // With a target of 100 km/h, a speed of 95 gives half throttle, 104 gives neither throttle nor
  // brake, and 110 gives half brake. The slack keeps the car from switching between the two pedals
  // around the target.
  throttleInput = std::clamp((targetSpeed - speed) / kThrottleBand, 0.0f, 1.0f);
  brakeInput =
      speed > targetSpeed + kSpeedSlack ? std::clamp((speed - targetSpeed) / kBrakeBand, 0.0f, 1.0f) : 0.0f;
  handbrakeInput = 0.0f;
}

void Kestro_AI::Navigation() {
  if (CarController() == nullptr) return;
  const glm::vec3 here = transform()->position();
  switch (navigationMode) {
    case NavigationMode::Off:
      Halt();
      return;
    case NavigationMode::FollowWaypoints: {
      const Kestro_AIWaypointsContainer* route = waypointsContainer.Get();
      if (route == nullptr || route->waypoints.empty()) return Halt();
      const int count = static_cast<int>(route->waypoints.size());
      // Keeps an index set from outside, or left over from a longer route, within the list.
      currentWaypointIndex = std::clamp(currentWaypointIndex, 0, count - 1);
      const Kestro_Waypoint* point = route->waypoints[static_cast<std::size_t>(currentWaypointIndex)].Get();
      if (point == nullptr) return Halt();
      const glm::vec3 target = point->transform()->position();
      if (glm::distance(here, target) < nextWaypointPassDistance) {
        ++totalWaypointsPassed;
        if (++currentWaypointIndex >= count) {
          currentWaypointIndex = 0;
          ++lap;
          // Takes effect on the next step; this one still drives towards the point just passed.
          if (stopAfterLap && lap >= stopLap) navigationMode = NavigationMode::Off;
        }
      }
      DriveTowards(target, point->targetSpeed);
      return;
    }
    case NavigationMode::ChaseTarget:
    case NavigationMode::FollowTarget: {
      FindTarget();
      const engine::GameObject* target = targetChase.Get();
      if (target == nullptr) return Halt();
      const glm::vec3 at = target->transform()->position();
      const float distance = glm::distance(here, at);
      const bool chase = navigationMode == NavigationMode::ChaseTarget;
      if (distance > (chase ? startChaseDistance : startFollowDistance)) return Halt();
      // Only following keeps a distance; a chasing car drives right up to its target.
      if (!chase && distance < stopFollowDistance) return Halt();
      DriveTowards(at, maximumSpeed);
      return;
    }
  }
}

void Kestro_AI::OnTriggerEnter(engine::Collider& other) {
  if (auto* zone = other.GetComponent<Kestro_AIBrakeZone>()) brakeZone = zone;
}

void Kestro_AI::OnTriggerExit(engine::Collider& other) {
  // When zones overlap, the one entered last counts, and leaving an earlier one does not clear it.
  if (other.GetComponent<Kestro_AIBrakeZone>() == brakeZone.Get()) brakeZone = nullptr;
}

}  // namespace tarn
