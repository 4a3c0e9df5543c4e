#pragma once

// Third drivetrain stage: multiplies the clutch's torque by the engaged gear's ratio
// and shifts by itself between the up- and down-shift engine speeds. During a shift
// the controller holds the clutch open.

#include <vector>

#include "engine/core/Task.h"
#include "game/vehicle/Kestro_Component.h"
#include "game/vehicle/drivetrain/GearRatios.h"
#include "game/vehicle/drivetrain/Kestro_Output.h"

namespace tarn {

class Kestro_Gearbox : public Kestro_Component {
 public:
  // Authoring record of one gear; the running gearbox reads gearRatios instead.
  struct Gear {
    float maxRatio = 0.0f;
    int maxSpeed = 0;                // km/h
    int targetSpeedForNextGear = 0;  // km/h
    void SetGear(float ratio, int speed, int targetSpeed) {
      maxRatio = ratio;
      maxSpeed = speed;
      targetSpeedForNextGear = targetSpeed;
    }
  };

  std::vector<Gear> gears;
  bool overrideGear = false;  // replicas: the network sets the gear, no automatic shifts
  // Index 0 = first gear; shares the physics asset's array once the asset is copied in.
  GearRatios gearRatios{4.35f, 2.5f, 1.66f, 1.23f, 1.0f, 0.85f};
  std::vector<float> gearRPMs;
  int currentGear = 0;     // 0..n−1, also 0 in reverse and neutral
  float gearInput = 0.0f;  // 0 in neutral, else 1
  bool reverseGearEngaged = false;
  bool neutralGearEngaged = false;
  std::vector<float> targetSpeeds;  // km/h, drift-mode up-shift speeds; computed once when empty
  float shiftingTime = 0.2f;        // s
  bool shiftingNow = false;
  bool dontShiftTimer = true;    // false: no hold between automatic shifts
  float lastTimeShifted = 0.0f;  // s of post-shift hold left
  bool automaticTransmission = true;
  float shiftThreshold = 0.8f;      // share of maximumSpeed for the target speeds
  float shiftUpRPM = 5500.0f;       // rpm
  float shiftDownRPM = 2750.0f;     // rpm
  float receivedTorqueAsNM = 0.0f;  // N·m from the clutch
  float producedTorqueAsNM = 0.0f;  // N·m passed on
  Kestro_Event_Output outputEvent;
  Kestro_Output output;

  void ReceiveOutput(const Kestro_Output& received) { receivedTorqueAsNM = received.NM; }
  void ShiftUp();
  void ShiftDown();
  void ShiftToGear(int gear);
  void ShiftReverse();
  void ShiftToN();
  // A gear received from another player; out-of-range values are clamped.
  void OverrideGear(int gear, bool reverse);
  const std::vector<float>& GearRPMs();
  void InitGears(int count);
  void InitGears();

  // The default ratios for a gearbox of `count` gears.
  static std::vector<float> DefaultGearRatios(int count);
  // Entry i = maximumSpeed / n × (i + 1) × threshold.
  static std::vector<float> TargetSpeeds(float maximumSpeed, int gearCount, float threshold);
  // The first gear whose target speed is above `speed`; 0 when it reaches them all.
  static int FindEligibleGear(float speed, const std::vector<float>& targets);
  // The ratio of the engaged gear, 0 when the gearbox has no such gear.
  float CurrentRatio();

  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  static constexpr int kToReverse = -1;
  static constexpr int kToNeutral = -2;
  void AutomaticTransmission();
  // True once the target speeds are usable: they need the car's top speed.
  bool FindTargetSpeed();
  bool DriftMode();
  void BeginShift(int gear);
  void BeginDownShift(int gear);
  engine::Task<> FinishShift(int gear, bool downShift);
  int ClampGear(int gear) const;
  bool warnedOverride_ = false;
  bool warnedNoRatios_ = false;
};

}  // namespace tarn
