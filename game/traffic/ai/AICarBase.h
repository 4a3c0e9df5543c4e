#pragma once

// An AI car is a car template whose driving is done by a behaviour made of small
// modules. AICarBase, the component on the car, holds the body, collider, wheel
// colliders and wheel meshes and hands every frame, physics step and end of frame to
// the behaviour attached to it; the behaviour runs its modules of that phase in order.

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn::engine {
class Collider;
class Rigidbody;
class WheelCollider;
}  // namespace tarn::engine

namespace tarn {

class AICarBase;
class HuntingBotCareer;
class HuntingMovementNewModule;

// Which behaviour a spawner attaches.
enum class BotAILogic : int { Career = 0, Hunting = 1 };

class IUpdateLogic {
 public:
  virtual ~IUpdateLogic() = default;
  virtual void OnUpdate() = 0;
};
class IFixedUpdateLogic {
 public:
  virtual ~IFixedUpdateLogic() = default;
  virtual void OnFixedUpdate() = 0;
};
class ILateUpdateLogic {
 public:
  virtual ~ILateUpdateLogic() = default;
  virtual void OnLateUpdate() = 0;
};

// Three ordered module lists, one per phase. The count is read again before each
// module, so a module added during a pass runs in it too. The behaviour owns its
// modules; the lists only point at them.
class AICarBehavior {
 public:
  AICarBehavior() = default;
  virtual ~AICarBehavior() = default;
  AICarBehavior(const AICarBehavior&) = delete;
  AICarBehavior& operator=(const AICarBehavior&) = delete;

  std::vector<IUpdateLogic*> updateLogics;
  std::vector<IFixedUpdateLogic*> fixedUpdateLogics;
  std::vector<ILateUpdateLogic*> lateUpdateLogics;

  virtual void OnUpdate();
  virtual void OnFixedUpdate();
  virtual void OnLateUpdate();

 protected:
  template <class T>
  T* Own(std::unique_ptr<T> module) {
    T* raw = module.get();
    _modules.push_back(std::shared_ptr<void>(std::move(module)));
    return raw;
  }

 private:
  std::vector<std::shared_ptr<void>> _modules;
};

// Copies every wheel collider's world pose onto the wheel mesh of the same index.
class WheelAnimationModule : public ILateUpdateLogic {
 public:
  explicit WheelAnimationModule(AICarBase* car);
  engine::Ref<AICarBase> _car;
  void OnLateUpdate() override;
};

// Parks the car for good: kinematic and still, its modules never run.
class CareerBot : public AICarBehavior {
 public:
  explicit CareerBot(AICarBase* car);
  engine::Ref<AICarBase> car;
  void OnUpdate() override {}
  void OnFixedUpdate() override {}
  void OnLateUpdate() override {}
};

// Drives the car along the traffic lanes and turns its wheel meshes.
class HuntingBotCareer : public AICarBehavior {
 public:
  HuntingBotCareer(AICarBase* car, engine::Transform* player, const MovementSettings& movement);
  ~HuntingBotCareer() override;

  WheelAnimationModule* _wheelAnimationModule = nullptr;
  HuntingMovementNewModule* _huntingMovementNewModule = nullptr;
  engine::Ref<AICarBase> car;

  void SetHardMode(const HardBotSettings& settings);
};

class AICarBase : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::Collider> _collider;
  std::vector<engine::Ref<engine::WheelCollider>> _wheelColliders;  // the first two steer
  std::vector<engine::Ref<engine::Transform>> _wheelTransforms;     // index-matched meshes
  HuntingBotCareer* botCareer = nullptr;                            // nothing reads it
  std::unique_ptr<AICarBehavior> _aICarBehavior;

  engine::Rigidbody* Rigidbody() const;
  engine::Collider* Collider() const;
  const std::vector<engine::Ref<engine::WheelCollider>>& WheelColliders() const { return _wheelColliders; }
  const std::vector<engine::Ref<engine::Transform>>& WheelsTransforms() const { return _wheelTransforms; }

  // Takes the behaviour (null detaches).
  void Initialized(std::unique_ptr<AICarBehavior> behavior);
  AICarBehavior* Behavior() const { return _aICarBehavior.get(); }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
};

}  // namespace tarn
