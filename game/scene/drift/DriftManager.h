#pragma once

// Drift scoring of the drift maps. The manager watches the local car's rear wheel: while
// the car slides above walking pace a running score grows every frame by speed / 75 and
// a multiplier steps up once a second; when the slide has stopped for `driftTime` the
// drift is banked (points times multiplier) and paid at 15 money per 75 banked points.
// The growth is per frame, not per second, so the frame length is part of the score.
// Ending a drift is a delayed check restarted on every frame without a slide: only the
// latest one is cancelled when the slide resumes, so the first check that finds the car
// not sliding ends it.

#include <cstddef>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine {
class Renderer;
class WheelCollider;
}  // namespace tarn::engine
namespace tarn::engine::ui {
class Image;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class VehicleAudio2017;
class VehicleController2017;

class DriftManager : public engine::Component {
 public:
  static constexpr float MinSpeed = 10.0f;      // km/h the car must exceed to drift
  static constexpr float MinSideSlip = 0.25f;   // sideways slide measure the rear wheel must exceed
  static constexpr int MoneyPerStep = 15;       // money per `diffeterntcial` banked points
  static constexpr float FactorCap = 10.0f;     // highest multiplier
  static constexpr int SlideWheelIndex = 3;     // the wheel-particle entry whose contact is read
  static constexpr std::size_t LabelRoom = 32;  // bytes each score label holds room for

  // Raised with the money of each banked drift.
  static engine::Event<int>& AddMoney();

  int driftMode = 0;  // 0 scores; any other value only detects
  float driftScore = 0.0f;
  float totalDriftScore = 0.0f;
  engine::Ref<engine::ui::RichText> driftScoreText;
  engine::Ref<engine::ui::RichText> totalDriftScoreText;
  engine::Ref<engine::GameObject> driftScoreMenu;  // shown only during a drift
  bool isDrifting = false;
  bool saved = false;
  int diffeterntcial = 75;  // points divisor and money step
  float speed = 0.0f;       // km/h of the local car
  engine::Ref<engine::ui::Image> delaySliderImage;
  bool canDrift = false;
  bool isDriftingTemp = false;  // the car slides in this frame
  bool isRunningDrift = false;
  float driftTime = 1.0f;         // s from the end of sliding to the end of the drift
  float driftFactorDelay = 1.0f;  // s per multiplier step
  engine::Ref<engine::ui::RichText> driftFactorText;
  float driftFactor = 1.0f;
  engine::Coroutine pendingStopCheck;

  // The run's highest multiplier and its seconds of drifting, for the result panel.
  float MaxDriftFactor() const { return _maxdriftFactor; }
  float TotalDriftTime() const { return _totaldriftTime; }

  // The detection's test of one frame: fast enough and the rear wheel sliding sideways.
  static bool IsSliding(float speedKmh, float sideSlip);

  // Schedules the end of the drift.
  void StopDrift();
  // Marks a drift in progress.
  void StartDrfit();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void DriftUpdate();
  void DetectSlide();
  void CancelPendingStopCheck();
  void Bank();
  void SetFactorText();
  engine::Task<> StopDriftNow();
  engine::Task<> DriftFactor();

  float _maxdriftFactor = 0.0f;
  float _totaldriftTime = 0.0f;
  bool _hided = false;
};

// On the player car: a wall contact loses the running drift's points (the drift and its
// multiplier go on).
class DriftCollision : public engine::Component {
 public:
  engine::Ref<DriftManager> manager;
  std::string cornerTag = "Wall";

  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  bool WantsFrameCallbacks() const override { return true; }
};

// On each wheel of a car with the older controller: lays the skid mark under the wheel,
// bends the engine pitch while it slides and feeds the drift manager.
class SkidMarks : public engine::Component {
 public:
  static constexpr float SlideSlip = 0.14f;      // sideways slide measure of a skidding wheel
  static constexpr float SlidePitch = 1.4f;      // engine pitch multiplier while skidding
  static constexpr float PitchResponse = 10.0f;  // 1/s

  engine::Ref<engine::WheelCollider> CorrespondingCollider;
  engine::Ref<engine::Renderer> skidMarkTemplate;
  engine::Ref<engine::GameObject> smoke;
  engine::Ref<VehicleController2017> vehicleController;
  engine::Ref<VehicleAudio2017> vehicleAudio;
  engine::Ref<DriftManager> manager;
  bool isDrifting = false;

  void Start() override;
  void Update() override;

 private:
  float pitchTarget_ = 1.0f;
};

}  // namespace tarn
