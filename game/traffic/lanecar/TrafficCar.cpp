/*
 * Keeps one car's speed, lane and heading on its rigidbody, and hands the choice of what to do
 * next to a state machine. Awake builds the machine and copies the settings, and Start then draws
 * a speed from those settings and enters the accelerating state, so that order matters.
 * CarLateUpdate advances the current state and passes signalsOn to the lamps, while SetSpeed turns
 * a speed into body velocity, heading and wheel spin. Contacts and OnRestart change the state from
 * outside that cycle.
 */
#include "game/traffic/lanecar/TrafficCar.h"

#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/road/LinesData.h"
#include "game/traffic/lanecar/CarStates.h"
#include "game/traffic/lanecar/TrafficSignals.h"
#include "game/traffic/lanecar/TrafficSound.h"
#include "game/traffic/lanecar/TrafficWheel.h"
#include "game/traffic/sensors/Caster.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

constexpr const char* kRoadTag = "Road";

// Tests the contact's own object first, then the object of its transform, so a tag on either one
// counts. The view is compared as given, with no copy made.
bool Tagged(const engine::Collision& collision, std::string_view tag) {
  const engine::GameObject* object = collision.gameObject();
  if (object != nullptr && object->CompareTag(tag)) return true;
  const engine::Transform* body = collision.transform();
  return body != nullptr && body->gameObject()->CompareTag(tag);
}

}  // namespace

engine::BoxCollider* TrafficCar::BodyCollider() const { return bodyCollider.Get(); }
engine::Transform* TrafficCar::ForwardAxileTransform() const { return forwardAxile.Get(); }
Vistel::Caster* TrafficCar::RightCaster() const { return rightCaster.Get(); }
Vistel::Caster* TrafficCar::LeftCaster() const { return leftCaster.Get(); }
LinesData* TrafficCar::RoadLineSettings() const { return roadLineSettings.Get(); }

// States are registered here but none is entered until Start. settingsData must be set before this
// runs, or the speeds keep their field values.
void TrafficCar::Awake() {
  _carStateMachine = std::make_unique<tarn::CarStateMachine>(*this);
  _carStateMachine->RegisterState(std::make_unique<CarCrushedState>());
  _carStateMachine->RegisterState(std::make_unique<CarCruisingState>());
  _carStateMachine->RegisterState(std::make_unique<CarAcceleratingState>());
  _carStateMachine->RegisterState(std::make_unique<CarBrakeState>());
  _carStateMachine->RegisterState(std::make_unique<CarChangeLineState>());
  detectorLayers = engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle"});
  ApplyingCarDatasettings();
}

// With the default settings the drawn speed lies between 10 and 20 m/s. NeedLights is copied once,
// so changing it on the car later does not reach the signals.
void TrafficCar::Start() {
  currentSpeed = engine::Random::Range(minSpeed, maximumSpeed);
  if (TrafficSignals* signals = trafficSignals.Get()) signals->NeedLights = NeedLights;
  if (TrafficSound* sound = trafficSounds.Get()) sound->Initialize(bodyCollider.Get());
  _carStateMachine->TransitionToState<CarAcceleratingState>();
}

void TrafficCar::OnCollisionEnter(const engine::Collision& collision) {
  if (_carStateMachine == nullptr) return;
  if (Tagged(collision, _playerTag)) _carStateMachine->TransitionToState<CarCrushedState>();
  const engine::GameObject* other = collision.gameObject();
  // Searching the parents lets a contact on a child part of another car count as that car.
  if (other != nullptr && other->GetComponentInParent<TrafficCar>(true) != nullptr)
    _carStateMachine->TransitionToState<CarCrushedState>();
  if (Tagged(collision, kRoadTag)) isBorderCollision = false;
}

// The machine goes first, so a signalsOn value changed during its update reaches the lamps in the
// same call.
void TrafficCar::CarLateUpdate() {
  if (_carStateMachine != nullptr) _carStateMachine->UpdateState();
  if (TrafficSignals* signals = trafficSignals.Get()) signals->UpdateSignal(signalsOn);
}

void TrafficCar::SetSpeed(float speed) {
  currentSpeed = speed;
  UpdateVelocity();
}

// A null lane clears the reference but keeps the last lineXPosition, so the car still holds that x
// until OnRestart takes a new one.
void TrafficCar::SetLinesSetting(LinesData* lane) {
  roadLineSettings = lane;
  if (lane != nullptr) lineXPosition = lane->Origin().x;
}

void TrafficCar::UpdateVelocity() {
  engine::Rigidbody* body = rig.Get();
  if (body == nullptr) return;
  const engine::Transform* self = transform();
  // Velocity follows the heading held before this call's turn, so the new rotation steers the next
  // call. A car at zero speed skips the turn.
  body->SetVelocity(self->forward() * currentSpeed);
  if (currentSpeed > 0.0f) {
    // Off its lane the car straightens along the road; on it, it keeps its heading.
    const bool offLane = engine::Abs(self->position().x - lineXPosition) > LaneTolerance;
    // With the lane at x 3.5, a car at 3.6 is 0.1 m off and turns to +z; at 3.52 it is within 0.05
    // m and keeps its heading.
    const glm::vec3 heading = offLane ? engine::Vector3Forward : self->forward();
    const glm::quat wanted = engine::LookRotation(heading, engine::Vector3Up);
    // At 1/s a 0.02 s frame closes 2% of the remaining angle. The clamp stops a long frame from
    // turning past the wanted heading.
    body->SetRotation(engine::Slerp(body->rotation(), wanted,
                                    engine::Clamp01(engine::Time::deltaTime() * lateralAlignSpeed)));
  }
  if (TrafficWheel* wheel = trafficWheel.Get()) wheel->ChangeSpeed(currentSpeed);
}

bool TrafficCar::PerformBoxCast(engine::RaycastHit& hit) const {
  const Vistel::Caster* caster = forwardCaster.Get();
  if (caster != nullptr && caster->hitCount() > 0) {
    hit = caster->GetHit(0);
    return true;
  }
  // Clearing the hit keeps a caller from reading an earlier result after false.
  hit = engine::RaycastHit{};
  return false;
}

void TrafficCar::ApplyingCarDatasettings() {
  if (settingsData == nullptr) return;
  maximumSpeed = settingsData->MaxSpeed();
  smoothTime = settingsData->SmoothTime();
  brakeForce = settingsData->BrakeForce();
  minSpeed = settingsData->MinSpeed();
}

// Without a lane object the car adopts its present x as its lane. Only the body's velocities are
// zeroed; currentSpeed keeps its value.
void TrafficCar::OnRestart() {
  if (roadLineSettings.Get() == nullptr) lineXPosition = transform()->position().x;
  if (engine::Rigidbody* body = rig.Get()) {
    body->SetIsKinematic(true);
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
    body->SetIsKinematic(false);
  }
  if (_carStateMachine != nullptr) _carStateMachine->TransitionToState<CarAcceleratingState>();
}

void TrafficCar::ChangeFollowerCar(platform::mp::NetworkView* view) { FollowView = view; }

void TrafficCar::EditorReset() {
  engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  if (body == nullptr) body = gameObject()->AddComponent<engine::Rigidbody>();
  rig = body;
  body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
  body->SetMass(1500.0f);
  body->SetDrag(1.0f);
  body->SetMaxAngularVelocity(2.5f);
  // Yaw stays free because UpdateVelocity steers by it.
  body->SetConstraints(engine::RigidbodyConstraints::FreezePositionY |
                       engine::RigidbodyConstraints::FreezeRotationX |
                       engine::RigidbodyConstraints::FreezeRotationZ);
}

}  // namespace tarn
