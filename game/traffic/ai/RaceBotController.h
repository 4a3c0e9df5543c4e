#pragma once

// A racing bot for car templates: it follows the nearest lane at a point ahead and
// dodges the cars its three rays meet, steering, driving and braking through the car's
// wheel handler and yawing its body towards the point as the interceptors do. No mode
// starts one; a scene or template that carries it sets its target and lanes.

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "game/traffic/police/BotBehaviorPreset.h"
#include "game/traffic/police/BotMovementSettingsSO.h"
#include "game/traffic/police/PoliceInterceptAI.h"
#include "game/traffic/police/PoliceInterceptController.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn {

class IBotWheelHandler;

class RaceBotController : public engine::Component {
 public:
  static constexpr const char* TrafficTag = "TrafficCar";
  static constexpr const char* PlayerTag = "Player";
  static constexpr float SteerDistance = 5;        // m of sideways offset for a full steer
  static constexpr float StraightSteer = 10;       // degrees up to which the bot drives flat out
  static constexpr float SlowestTurnShare = 0.3f;  // of maxSpeed at the sharpest steer
  static constexpr float AimFollowRate = 1.8f;     // per second, the aim towards its point

  std::shared_ptr<BotBehaviorPreset> BehaviorPreset;  // kept as authored, no step reads it
  std::shared_ptr<BotMovementSettingsSO> movementSettings;
  std::shared_ptr<PoliceInterceptAI> data;  // rays, dodge offset and turning limits
  int obstacleLayer = 0;                    // layer mask of the blocked test
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Rigidbody> targetrb;
  engine::Ref<engine::Rigidbody> botRb;
  IBotWheelHandler* botWheelHandler = nullptr;
  int avoidanceDirection = 0;        // -1, 0, +1
  float avoidanceTimer = 0.2f;       // s left of the last dodge
  float avoidanceMemoryTime = 1.5f;  // s a dodge is kept after the last obstacle
  float lookAheadDistance = 30;      // m
  std::vector<engine::Ref<engine::Transform>> _lanes;
  glm::vec3 lastInterceptPoint{0.0f};
  glm::vec3 _forwardPoint{0.0f};

  // The car to race, its body from it or its parents, and the lanes to follow.
  void SetTarget(engine::Transform* newTarget, std::vector<engine::Ref<engine::Transform>> lanes);
  static float ExpDecay(float a, float b, float t, float decay);

  // The steps of a physics step, open to the checks of the bot's rules.
  // The lane transform nearest in the ground plane (a later one only when strictly
  // nearer); the bot's own position without lanes.
  glm::vec3 LaneCentre() const;
  // Step 1: the point ahead on the lane, shifted by the dodge; moves the aim towards it.
  glm::vec3 CalculateInterceptPoint();
  // The speed (km/h) a steer of `steerDegrees` is taken at.
  static float TurnSpeed(float steerDegrees, const BotMovementSettingsSO& settings);
  AICommand ComputeCommand(const glm::vec3& interceptPoint) const;
  // Three box casts ahead against obstacleLayer; the step runs it, nothing reads it.
  bool IsBlocked() const;

  // The scene editor's marks: the point ahead and the aim, as small spheres.
  void OnDrawGizmos() const;

  void Awake() override;
  void FixedUpdate() override;

 private:
  void RotateTowards(const glm::vec3& point, float dt);
};

}  // namespace tarn
