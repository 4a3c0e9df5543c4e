#pragma once

// The career opponent when remote career bots are off. It keeps to one of the road's
// lanes, probes the road ahead with three rays, brakes to a safe following distance,
// changes lane when the way ahead is blocked and a neighbour is clear, drifts back
// towards the centre lane every few seconds (LaneKeepingBot) and, held nearly still
// for 2 s, lifts itself back onto its lane and restarts. Everything it does ends as
// motor torque, brake torque and steer angle on its wheel colliders.

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/traffic/ai/LaneKeepingBot.h"

namespace tarn {

namespace Career {
struct BotRaceSettings;
}

class TrafficBotController : public LaneKeepingBot {
 public:
  static constexpr float stuckCooldown = 2.0f;       // s between two recoveries
  static constexpr float LowSpeed = 2.0f;            // m/s below which the motor gets a fifth at least
  static constexpr float RecoveryRayLift = 2.0f;     // m
  static constexpr float RecoveryRayLength = 10.0f;  // m

  float maxMotorTorque = 1500;  // N·m
  float desiredSpeedKmh = 180;  // km/h
  bool needToChangeLineByTime = true;
  bool controlAngularVelocity = false;
  bool stucked = false;  // the recovery routine runs
  bool _disableStuckCheck = false;

  void SetBotSettings(const Career::BotRaceSettings& settings, engine::Transform* target);
  void Init();
  void SetStuckCheckEnabled(bool enabled) { _disableStuckCheck = !enabled; }
  engine::Rigidbody* Rigidbody() const { return rb.Get(); }
  void WheelControl(float steerInput, float targetSpeed) override;

  void Awake() override;
  void FixedUpdate() override;

 protected:
  float LaneSpeedLimit() const override;
  const char* LogName() const override { return "TrafficBotController"; }

 private:
  void CheckStuck(float dt);
  void HandleStuckState();
  engine::Task<> Recover();
};

}  // namespace tarn
