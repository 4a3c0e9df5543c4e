/*
 * Runs an AI car by forwarding its frame, physics and late-update callbacks to one attached
 * behaviour, which walks its module list for that phase. A behaviour keeps its modules alive
 * through Own and puts the raw pointers in the lists. The behaviours' constructors already change
 * the car's body, so _rigidbody must be set, by Awake or by hand, before one is built and passed
 * to Initialized.
 */
#include "game/traffic/ai/AICarBase.h"

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/traffic/ai/HuntingMovementNewModule.h"

namespace tarn {

// ---- behaviour ----

// Indexes, not iterators: a module may add another during the pass, which then runs too.
void AICarBehavior::OnUpdate() {
  for (std::size_t i = 0; i < updateLogics.size(); ++i) updateLogics[i]->OnUpdate();
}
void AICarBehavior::OnFixedUpdate() {
  for (std::size_t i = 0; i < fixedUpdateLogics.size(); ++i) fixedUpdateLogics[i]->OnFixedUpdate();
}
void AICarBehavior::OnLateUpdate() {
  for (std::size_t i = 0; i < lateUpdateLogics.size(); ++i) lateUpdateLogics[i]->OnLateUpdate();
}

// ---- modules and behaviours ----

WheelAnimationModule::WheelAnimationModule(AICarBase* car) : _car(car) {}

void WheelAnimationModule::OnLateUpdate() {
  AICarBase* car = _car.Get();
  if (car == nullptr) return;
  const auto& wheels = car->WheelColliders();
  const auto& meshes = car->WheelsTransforms();
  // The lists may differ in length: with four wheels and two meshes only the first two are posed,
  // and a pair with either reference empty is skipped.
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    engine::WheelCollider* wheel = wheels[i].Get();
    engine::Transform* mesh = i < meshes.size() ? meshes[i].Get() : nullptr;
    if (wheel == nullptr || mesh == nullptr) continue;
    glm::vec3 position;
    glm::quat rotation;
    wheel->GetWorldPose(position, rotation);
    mesh->SetPositionAndRotation(position, rotation);
  }
}

CareerBot::CareerBot(AICarBase* car) : car(car) {
  if (car != nullptr) {
    if (engine::Rigidbody* body = car->Rigidbody()) {
      // Speed is zeroed before the switch to kinematic, so the car parks from rest.
      body->SetVelocity(glm::vec3(0.0f));
      body->SetAngularVelocity(glm::vec3(0.0f));
      body->SetIsKinematic(true);
    }
  }
  lateUpdateLogics.push_back(Own(std::make_unique<WheelAnimationModule>(car)));
}

HuntingBotCareer::HuntingBotCareer(AICarBase* car, engine::Transform* player,
                                   const MovementSettings& movement)
    : car(car) {
  if (car != nullptr) {
    if (engine::Rigidbody* body = car->Rigidbody()) {
      body->SetIsKinematic(false);
      // The shift is relative to the present centre, not to a fixed point: a centre at y 0.2 goes
      // to -0.3.
      body->SetCenterOfMass(body->centerOfMass() - glm::vec3(0.0f, 0.5f, 0.0f));
    }
  }
  _wheelAnimationModule = Own(std::make_unique<WheelAnimationModule>(car));
  lateUpdateLogics.push_back(_wheelAnimationModule);
  _huntingMovementNewModule = Own(std::make_unique<HuntingMovementNewModule>(car, player, movement));
  fixedUpdateLogics.push_back(_huntingMovementNewModule);
}

HuntingBotCareer::~HuntingBotCareer() = default;

void HuntingBotCareer::SetHardMode(const HardBotSettings& settings) {
  if (_huntingMovementNewModule != nullptr) _huntingMovementNewModule->SetHardMode(settings);
}

// ---- the car ----

engine::Rigidbody* AICarBase::Rigidbody() const { return _rigidbody.Get(); }
engine::Collider* AICarBase::Collider() const { return _collider.Get(); }

void AICarBase::Initialized(std::unique_ptr<AICarBehavior> behavior) {
  // Destroys the previous behaviour along with its modules, so a module must not call this during
  // its own pass. The cast below then points botCareer into the new behaviour, or makes it null
  // when that is of another kind or absent.
  _aICarBehavior = std::move(behavior);
  botCareer = dynamic_cast<HuntingBotCareer*>(_aICarBehavior.get());
}

void AICarBase::Awake() {
  // A reference assigned beforehand is kept; only an empty one is looked up on the car.
  if (!_rigidbody) _rigidbody = GetComponent<engine::Rigidbody>();
  if (!_collider) engine::Debug::LogError("Collider is null", this);
}

void AICarBase::Update() {
  if (_aICarBehavior) _aICarBehavior->OnUpdate();
}
void AICarBase::FixedUpdate() {
  if (_aICarBehavior) _aICarBehavior->OnFixedUpdate();
}
void AICarBase::LateUpdate() {
  if (_aICarBehavior) _aICarBehavior->OnLateUpdate();
}

}  // namespace tarn
