#pragma once

// A bot base for car templates that hands each physics step to an exchangeable driving
// brain, and moves its body with the world's re-centring. Nothing in the game calls
// InitBot; a scene or template that carries it does, with its brain.

#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/traffic/ai/AIBotBrains.h"
#include "game/traffic/police/BotMovementSettingsSO.h"
#include "game/traffic/police/WheelColliderSettingsSO.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn {

class IBotWheelHandler;

class AIBotBase : public engine::Component {
 public:
  engine::Ref<engine::Transform> _targetPlayer;
  engine::Ref<engine::Rigidbody> _rb;
  std::shared_ptr<BotMovementSettingsSO> _movementSettings;
  std::shared_ptr<IAIBehaviourController> _aiController;
  IBotWheelHandler* _wheelHandler = nullptr;

  // Takes the car's body (centre of mass lowered) and its wheel handler, adding one
  // when the car has none, and stores the target, brain and settings. The axle
  // settings are the template's to apply; they are not applied here.
  void InitBot(engine::Transform* target, std::shared_ptr<IAIBehaviourController> brain,
               std::shared_ptr<BotMovementSettingsSO> movementSettings,
               const std::shared_ptr<WheelColliderSettingsSO>& frontAxleSettings,
               const std::shared_ptr<WheelColliderSettingsSO>& rearAxleSettings);
  // The brain when it also follows trigger contacts, else null.
  std::shared_ptr<IAITriggerHandler> GetTriggerHandler() const;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  void OnResetRoad(const glm::vec3& offset);

  engine::Subscription _resetRoad;
};

}  // namespace tarn
