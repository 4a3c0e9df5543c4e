/*
 * Binds a bot's body, target, settings, wheel handler and brain together, then calls the brain
 * once per physics step. InitBot has to come first: FixedUpdate does nothing until body, target
 * and brain are all present, and a road reset is ignored without a body. The road-reset
 * subscription lasts from OnEnable to OnDisable, so a disabled bot is not shifted.
 */
#include "game/traffic/ai/AIBotBase.h"

#include "engine/physics/Rigidbody.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/traffic/police/WheelColliderHandler.h"

namespace tarn {

namespace {
const glm::vec3 kCenterOfMass{0.0f, -0.5f, 0.0f};  // m
}  // namespace

void AIBotBase::InitBot(engine::Transform* target, std::shared_ptr<IAIBehaviourController> brain,
                        std::shared_ptr<BotMovementSettingsSO> movementSettings,
                        const std::shared_ptr<WheelColliderSettingsSO>& /*frontAxleSettings*/,
                        const std::shared_ptr<WheelColliderSettingsSO>& /*rearAxleSettings*/) {
  _rb = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = _rb.Get()) body->SetCenterOfMass(kCenterOfMass);
  _targetPlayer = target;
  _movementSettings = std::move(movementSettings);
  _aiController = std::move(brain);
  auto* wheels = GetComponent<WheelColliderHandler>();
  if (wheels == nullptr) wheels = gameObject()->AddComponent<WheelColliderHandler>();
  _wheelHandler = wheels;
}

std::shared_ptr<IAITriggerHandler> AIBotBase::GetTriggerHandler() const {
  // The cast crosses to an unrelated interface: a brain that implements only the driving one gives
  // null, and a match shares ownership with _aiController.
  return std::dynamic_pointer_cast<IAITriggerHandler>(_aiController);
}

void AIBotBase::OnEnable() {
  _resetRoad = Tarn_FixFloatingOrigin::OnResetRoad().Subscribe(
      [this](const glm::vec3& offset) { OnResetRoad(offset); });
}

void AIBotBase::OnDisable() { _resetRoad.Reset(); }

void AIBotBase::OnResetRoad(const glm::vec3& offset) {
  engine::Rigidbody* body = _rb.Get();
  if (body == nullptr) return;
  // The body moves first and the transform is then set from it, so both end at the same place.
  body->SetPosition(body->position() + offset);
  transform()->SetPosition(body->position());
}

void AIBotBase::FixedUpdate() {
  engine::Rigidbody* body = _rb.Get();
  engine::Transform* target = _targetPlayer.Get();
  if (body == nullptr || target == nullptr || !_aiController) return;
  _aiController->PhycisUpdate(*body, *target, _movementSettings.get(), _wheelHandler);
}

}  // namespace tarn
