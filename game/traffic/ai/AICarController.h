#pragma once

// The racer the player hunts in the police patrol. It keeps its lane, probes ahead,
// follows, changes lane and drifts back to the centre as the career's fallback bot does
// (LaneKeepingBot), with four differences: its speed, torque and mass come from an
// AICarConfig; once broken it brakes to a stop and stays so until Init; out of a stall
// it backs away for 3 s instead of being lifted onto its lane; and backing flips its
// motor torque and steering.

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/traffic/ai/AICarConfig.h"
#include "game/traffic/ai/LaneKeepingBot.h"

namespace tarn {

enum class MoveDirection : int { Forward = 1, Backward = -1 };

class AICarController : public LaneKeepingBot {
 public:
  static constexpr float stuckCooldown = 3.0f;    // s between two recoveries
  static constexpr float ReverseDuration = 3.0f;  // s of driving the other way out of a stall

  AICarConfig _defaultConfig;  // the template's
  AICarConfig _currentConfig;  // the one driven by
  MoveDirection _moveDirection = MoveDirection::Forward;

  // Makes `config` the one driven by and gives the body its mass.
  void SetConfig(const AICarConfig& config);
  // Launches the car at startDesiredSpeed along its forward direction, forwards, in
  // Driving, with any recovery stopped and the stall timer cleared.
  void Init();
  // Brakes to a stop for good; only Init drives again.
  void Broken();
  glm::vec3 Position() const;
  float GetSpeedLimit() const;  // m/s
  engine::Rigidbody* Rigidbody() const { return rb.Get(); }
  void SetRigidbody(engine::Rigidbody* body) { rb = body; }
  bool Recovering() const { return static_cast<bool>(stuckCoroutine); }
  void WheelControl(float steerInput, float targetSpeed) override;

  void Awake() override;
  void FixedUpdate() override;

 protected:
  float LaneSpeedLimit() const override { return GetSpeedLimit(); }
  const char* LogName() const override { return "AICarController"; }

 private:
  void CheckStuck(float dt);
  void HandleStuckState();
  engine::Task<> Recover();
  float Direction() const { return static_cast<float>(static_cast<int>(_moveDirection)); }
};

}  // namespace tarn
