/*
 * Multiplies the clutch torque by the engaged ratio and runs the shifts, manual or automatic. Most
 * shift requests go through BeginShift or BeginDownShift, which start a coroutine that sets the
 * gear after shiftingTime; ShiftToN and OverrideGear take effect at once. FixedUpdate lets
 * AutomaticTransmission decide first, then computes the torque and divides it among the listeners.
 * Shared state links these paths: shiftingNow and lastTimeShifted hold back further automatic
 * shifts, and neutralGearEngaged stops the torque.
 */
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"

#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn {

namespace {
// Update counts this down from the start of a shift, so it covers shiftingTime too: with 0.2 s for
// the shift, about 0.53 s of waiting follow.
constexpr float kShiftHold = 0.75f;       // s an automatic decision waits after a shift starts
constexpr float kShiftHoldDone = 0.02f;   // s of hold left that still allows a decision
constexpr float kMinUpShiftSpeed = 5.0f;  // km/h
}  // namespace

std::vector<float> Kestro_Gearbox::DefaultGearRatios(int count) {
  switch (count) {
    case 1:
      return {1.0f};
    case 2:
      return {2.0f, 1.0f};
    case 3:
      return {2.0f, 1.5f, 1.0f};
    case 4:
      return {2.86f, 1.62f, 1.0f, 0.72f};
    case 5:
      return {4.23f, 2.52f, 1.66f, 1.22f, 1.0f};
    case 6:
      return {4.35f, 2.5f, 1.66f, 1.23f, 1.0f, 0.85f};
    case 7:
      return {4.5f, 2.5f, 1.66f, 1.23f, 1.0f, 0.9f, 0.8f};
    case 8:
      return {4.6f, 2.5f, 1.86f, 1.43f, 1.23f, 1.05f, 0.9f, 0.72f};
    default:
      break;
  }
  if (count <= 0) return {};
  // Longer boxes: a geometric spread over the eight-gear box's span.
  std::vector<float> ratios(static_cast<std::size_t>(count));
  // count is at least 9 here, so the division is by 8 or more and the exponent runs from 0 to 1:
  // nine gears go 4.6, 3.65 and on down to 0.72, each about 0.79 of the one before.
  for (int i = 0; i < count; ++i)
    ratios[static_cast<std::size_t>(i)] =
        4.6f * std::pow(0.72f / 4.6f, static_cast<float>(i) / static_cast<float>(count - 1));
  return ratios;
}

std::vector<float> Kestro_Gearbox::TargetSpeeds(float maximumSpeed, int gearCount, float threshold) {
  std::vector<float> speeds(static_cast<std::size_t>(engine::Max(gearCount, 0)));
  // 240 km/h over six gears at a threshold of 0.8 gives 32, 64, 96, 128, 160 and 192.
  for (int i = 0; i < gearCount; ++i)
    speeds[static_cast<std::size_t>(i)] =
        maximumSpeed / static_cast<float>(gearCount) * static_cast<float>(i + 1) * threshold;
  return speeds;
}

// Relies on targets that rise with the gear: at 70 km/h with 32, 64 and 96 the result is 2. An
// empty list gives 0.
int Kestro_Gearbox::FindEligibleGear(float speed, const std::vector<float>& targets) {
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (speed < targets[i]) return static_cast<int>(i);
  return 0;
}

int Kestro_Gearbox::ClampGear(int gear) const {
  const int last = static_cast<int>(gearRatios.size()) - 1;
  return engine::Clamp(gear, 0, engine::Max(last, 0));
}

float Kestro_Gearbox::CurrentRatio() {
  if (currentGear >= 0 && static_cast<std::size_t>(currentGear) < gearRatios.size())
    return gearRatios[static_cast<std::size_t>(currentGear)];
  if (gearRatios.empty() && !warnedNoRatios_) {
    warnedNoRatios_ = true;
    engine::Debug::LogError("Kestro_Gearbox has no gear ratios; it passes no torque.", this);
  }
  return 0.0f;
}

void Kestro_Gearbox::OnEnable() {
  if (!AttachToController()) return;
  CarController()->Gearbox(this);
  shiftingNow = false;
  neutralGearEngaged = false;
  lastTimeShifted = 0.0f;
  currentGear = 0;
  gearInput = 0.0f;
  producedTorqueAsNM = 0.0f;
}

void Kestro_Gearbox::Update() {
  if (lastTimeShifted > 0.0f) lastTimeShifted -= engine::Time::deltaTime();
  lastTimeShifted = engine::Clamp(lastTimeShifted, 0.0f, 10.0f);
  gearInput = neutralGearEngaged ? 0.0f : 1.0f;
}

void Kestro_Gearbox::FixedUpdate() {
  if (CarController() == nullptr) return;
  // Runs before the torque is computed, so an up-shift begun here already passes no torque in this
  // step.
  if (automaticTransmission) AutomaticTransmission();
  producedTorqueAsNM = receivedTorqueAsNM * CurrentRatio() * gearInput;
  if (reverseGearEngaged) producedTorqueAsNM = -producedTorqueAsNM;
  // gearInput is refreshed only in Update, so neutral engaged since then needs its own test here.
  if (neutralGearEngaged) producedTorqueAsNM = 0.0f;
  // Several differentials wired to one gearbox share its torque.
  const std::size_t listeners = outputEvent.Count();
  if (listeners == 0) return;
  output.NM = producedTorqueAsNM / static_cast<float>(listeners);
  outputEvent.Invoke(output);
}

bool Kestro_Gearbox::FindTargetSpeed() {
  const std::size_t n = gearRatios.size();
  // AutomaticTransmission indexes this table by gear and would read past the end of a shorter one,
  // so that is replaced; a longer one is kept as it is.
  if (!targetSpeeds.empty() && targetSpeeds.size() < n) {
    engine::Debug::LogError("Kestro_Gearbox's targetSpeeds has " + std::to_string(targetSpeeds.size()) +
                                " entries for " + std::to_string(n) +
                                " gears; using the automatic target speeds.",
                            this);
    targetSpeeds.clear();
  }
  if (!targetSpeeds.empty()) return true;
  Kestro_CarController* car = CarController();
  if (car == nullptr || !(car->maximumSpeed > 0.0f)) return false;
  // Computed once and then reused, so a later change of maximumSpeed or shiftThreshold has no
  // effect until targetSpeeds is emptied.
  targetSpeeds = TargetSpeeds(car->maximumSpeed, static_cast<int>(n), shiftThreshold);
  return !targetSpeeds.empty();
}

bool Kestro_Gearbox::DriftMode() {
  // The first wheel alone decides for the whole car.
  const auto& wheels = CarController()->AllWheelColliders();
  return !wheels.empty() && wheels[0] && wheels[0]->driftMode;
}

void Kestro_Gearbox::AutomaticTransmission() {
  if (overrideGear) return;
  const int n = static_cast<int>(gearRatios.size());
  if (n == 0) return;
  Kestro_CarController& car = *CarController();
  const float rpm = car.engineRPM;
  const float v = car.speed;
  const bool targetsKnown = FindTargetSpeed();
  const bool mayUp = currentGear < n && !reverseGearEngaged && rpm >= shiftUpRPM;
  const bool mayDown = targetsKnown && currentGear > 0 && !reverseGearEngaged && rpm <= shiftDownRPM;
  bool up = false;
  bool down = false;
  if (!DriftMode()) {
    up = mayUp && v >= kMinUpShiftSpeed;
    down = mayDown;
  } else {
    // In drift mode engine speed is not enough: with targets of 32, 64 and 96 km/h, an up-shift
    // from gear 1 also waits for 64.
    up = mayUp && targetsKnown && v >= targetSpeeds[static_cast<std::size_t>(ClampGear(currentGear))];
    down = mayDown && FindEligibleGear(v, targetSpeeds) != currentGear;
  }
  // Clearing the hold still leaves shiftingNow as a block, so automatic shifts may follow one
  // another closely but do not overlap.
  if (!dontShiftTimer) lastTimeShifted = 0.0f;
  if (shiftingNow || lastTimeShifted > kShiftHoldDone) return;
  if (down) ShiftDown();
  if (up) {
    reverseGearEngaged = false;
    neutralGearEngaged = false;
    // The top gear passes the mayUp test; this check keeps it from starting a shift to itself that
    // would interrupt the torque.
    if (currentGear < n - 1) BeginShift(currentGear + 1);
  }
}

void Kestro_Gearbox::ShiftUp() {
  reverseGearEngaged = false;
  neutralGearEngaged = false;
  if (currentGear < static_cast<int>(gearRatios.size()) - 1) BeginShift(currentGear + 1);
}

void Kestro_Gearbox::ShiftDown() {
  reverseGearEngaged = false;
  neutralGearEngaged = false;
  if (currentGear < 1) return;
  Kestro_CarController* car = CarController();
  // Without target speeds yet, step down one gear rather than guess from zeros.
  const int eligible =
      car != nullptr && FindTargetSpeed() ? FindEligibleGear(car->speed, targetSpeeds) : currentGear;
  BeginDownShift(eligible - 1);
}

// The range is not checked here; FinishShift clamps the gear, so index 9 in a six-gear box ends at
// 5.
void Kestro_Gearbox::ShiftToGear(int gear) {
  reverseGearEngaged = false;
  neutralGearEngaged = false;
  BeginShift(gear);
}

void Kestro_Gearbox::ShiftReverse() {
  reverseGearEngaged = true;
  neutralGearEngaged = false;
  currentGear = 0;
  // The negative value is only a marker: FinishShift sets the reverse flag from it and leaves
  // currentGear at 0, so reverse uses the first ratio with the sign turned.
  BeginShift(kToReverse);
}

void Kestro_Gearbox::ShiftToN() {
  currentGear = 0;
  reverseGearEngaged = false;
  neutralGearEngaged = true;
}

void Kestro_Gearbox::OverrideGear(int gear, bool reverse) {
  const int clamped = ClampGear(gear);
  if (clamped != gear && !warnedOverride_) {
    warnedOverride_ = true;
    engine::Debug::LogWarning("Kestro_Gearbox received gear " + std::to_string(gear) + " outside 0.." +
                                  std::to_string(static_cast<int>(gearRatios.size()) - 1) + "; using gear " +
                                  std::to_string(clamped) + ".",
                              this);
  }
  currentGear = clamped;
  reverseGearEngaged = reverse;
}

void Kestro_Gearbox::BeginShift(int gear) {
  if (!gameObject()->activeInHierarchy()) return;
  lastTimeShifted = kShiftHold;
  shiftingNow = true;
  // Neutral lasts as long as the shift, so no torque passes until FinishShift clears it.
  neutralGearEngaged = true;
  engine::StartCoroutine(*this, FinishShift(gear, false));
}

// Unlike BeginShift this leaves neutral alone: the gearbox keeps applying the old ratio until
// FinishShift sets the new gear.
void Kestro_Gearbox::BeginDownShift(int gear) {
  if (!gameObject()->activeInHierarchy()) return;
  lastTimeShifted = kShiftHold;
  shiftingNow = true;
  engine::StartCoroutine(*this, FinishShift(gear, true));
}

engine::Task<> Kestro_Gearbox::FinishShift(int gear, bool downShift) {
  co_await engine::WaitForSeconds(shiftingTime);
  reverseGearEngaged = gear == kToReverse;
  if (!downShift) {
    neutralGearEngaged = gear == kToNeutral;
  } else if (gear == kToNeutral) {
    neutralGearEngaged = false;
  }
  currentGear = gear < 0 ? 0 : ClampGear(gear);
  shiftingNow = false;
}

const std::vector<float>& Kestro_Gearbox::GearRPMs() {
  Kestro_CarController* car = CarController();
  const Kestro_Engine* engine = car != nullptr ? car->Engine() : nullptr;
  gearRPMs.assign(gearRatios.size(), 0.0f);
  if (engine == nullptr) return gearRPMs;
  // Speed behind the gearbox at the engine's limit: 7000 rpm through a ratio of 4.35 is about
  // 1609.
  for (std::size_t i = 0; i < gearRatios.size(); ++i) gearRPMs[i] = engine->maxEngineRPM / gearRatios[i];
  return gearRPMs;
}

void Kestro_Gearbox::InitGears(int count) {
  gearRatios.assign(static_cast<std::size_t>(engine::Max(count, 0)), 0.0f);
}

// Rebuilds the authoring records, keeping their number and replacing their values. With six gears,
// 240 km/h and a threshold of 0.8, the third gets ratio 1.66, a top speed of 120 and a target of
// 96; without a car the speeds are 0.
void Kestro_Gearbox::InitGears() {
  const int n = static_cast<int>(gears.size());
  const std::vector<float> ratios = DefaultGearRatios(n);
  Kestro_CarController* car = CarController();
  const float maximumSpeed = car != nullptr ? car->maximumSpeed : 0.0f;
  std::vector<Gear> rebuilt(gears.size());
  for (int i = 0; i < n; ++i) {
    const float share = engine::Clamp01(static_cast<float>(i + 1) / static_cast<float>(n));
    rebuilt[static_cast<std::size_t>(i)].SetGear(
        ratios[static_cast<std::size_t>(i)],
        static_cast<int>(maximumSpeed / static_cast<float>(n) * static_cast<float>(i + 1)),
        static_cast<int>(maximumSpeed * engine::Clamp01(shiftThreshold) * share));
  }
  gears = std::move(rebuilt);
}

}  // namespace tarn
