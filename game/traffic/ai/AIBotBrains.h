#pragma once

// What an AIBotBase hands its driving to. The game implements none of these: a car
// template that carries an AIBotBase brings its own brain.

#include <glm/glm.hpp>

#include "game/traffic/police/PoliceInterceptController.h"

namespace tarn::engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace tarn::engine

namespace tarn {

class IBotWheelHandler;
struct BotMovementSettingsSO;

// A driving brain: one call per physics step while the bot has a target.
class IAIBehaviourController {
 public:
  virtual ~IAIBehaviourController() = default;
  virtual void PhycisUpdate(engine::Rigidbody& body, engine::Transform& target,
                            const BotMovementSettingsSO* movementSettings,
                            IBotWheelHandler* wheelHandler) = 0;
};

// A brain that also follows the bot's trigger contacts and knows whether it has caught
// its target.
class IAITriggerHandler {
 public:
  virtual ~IAITriggerHandler() = default;
  virtual void TriggerEnter(engine::Collider& other) = 0;
  virtual void TriggerStay(engine::Collider& other) = 0;
  virtual void TriggerExit(engine::Collider& other) = 0;
  virtual bool Cathed() const = 0;
  virtual void ResetCathedState() = 0;
};

// The steps a brain may be built from.
class IAIBehaviour {
 public:
  virtual ~IAIBehaviour() = default;
  virtual bool CheckInterceptStatus(const engine::Transform& bot, const engine::Transform& target) = 0;
  virtual glm::vec3 CalculateInterceptPoint(const engine::Transform& bot,
                                            const engine::Transform& target) = 0;
  virtual AICommand GenerateCommand(const engine::Rigidbody& body, const glm::vec3& interceptPoint,
                                    const BotMovementSettingsSO& movementSettings) = 0;
  virtual void HandleRotation(engine::Rigidbody& body, const glm::vec3& interceptPoint) = 0;
};

}  // namespace tarn
