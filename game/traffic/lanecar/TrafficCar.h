#pragma once

// A second traffic car design: a body driven by a small state machine (accelerate,
// cruise, brake, change lane, crashed) that senses the road with the cast sensors,
// shows brake lights and indicators, turns its wheels and plays its engine inside a
// trigger volume. The machine advances only in CarLateUpdate, which nothing in the
// game calls: the live traffic is Tarn_TrafficCar. Where a scene carries this car,
// its creation, first update and contacts run.

#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "engine/math/AnimationCurve.h"
#include "engine/physics/Collision.h"
#include "game/traffic/lanecar/CarStateMachine.h"

namespace tarn {

namespace engine {
class BoxCollider;
class Rigidbody;
}  // namespace engine
namespace platform::mp {
class NetworkView;
}
namespace Vistel {
class Caster;
}

class LinesData;
class TrafficSignals;
class TrafficSound;
class TrafficWheel;

// The car's speeds, in m/s as all traffic speeds are.
struct TrafficCarSettingsData {
  float _minSpeed = 10.0f;    // m/s, lowest drawn start speed
  float _maxSpeed = 20.0f;    // m/s, the speed the car accelerates to
  float _smoothTime = 0.5f;   // s
  float _brekeForce = 25.0f;  // the crashed car's speed smoothing time, s
  TARN_FIELDS(_minSpeed, _maxSpeed, _smoothTime, _brekeForce)

  float MinSpeed() const { return _minSpeed; }
  float MaxSpeed() const { return _maxSpeed; }
  float SmoothTime() const { return _smoothTime; }
  float BrakeForce() const { return _brekeForce; }
  bool operator==(const TrafficCarSettingsData&) const = default;
};

class TrafficCar : public engine::Component {
 public:
  static constexpr float LaneTolerance = 0.05f;  // m off the lane that turns the car to +z

  std::string _playerTag = "Player";
  CarState currentState = CarState::Stopped;
  SignalsOn signalsOn = SignalsOn::Off;
  engine::Ref<engine::Rigidbody> rig;
  engine::Ref<TrafficWheel> trafficWheel;
  engine::Ref<TrafficSignals> trafficSignals;
  engine::Ref<TrafficSound> trafficSounds;
  engine::Ref<platform::mp::NetworkView> FollowView;  // read by nothing
  float velocity = 0.0f;                              // the smoothing velocity of the speed changes
  engine::Ref<engine::BoxCollider> bodyCollider;
  std::shared_ptr<const TrafficCarSettingsData> settingsData;
  bool NeedLights = false;  // copied to the signals when first updated
  engine::Ref<engine::Transform> forwardAxile;
  engine::Ref<Vistel::Caster> forwardCaster;
  engine::Ref<Vistel::Caster> rightCaster;
  engine::Ref<Vistel::Caster> leftCaster;
  engine::AnimationCurve AccelerationCurve;  // read by nothing
  float maximumSpeed = 0.0f;                 // m/s
  float currentSpeed = 0.0f;                 // m/s
  float smoothTime = 0.0f;                   // s
  float brakeForce = 0.0f;                   // the crashed state's smoothing time, s
  float lineXPosition = 0.0f;                // m, world x of the lane the car keeps to
  float minSpeed = 0.0f;                     // m/s
  int detectorLayers = 0;                    // read by nothing
  float lateralAlignSpeed = 1.0f;            // 1/s
  engine::Ref<LinesData> roadLineSettings;   // the car's lane, with its neighbours
  bool isBorderCollision = false;

  engine::BoxCollider* BodyCollider() const;
  engine::Transform* ForwardAxileTransform() const;
  Vistel::Caster* RightCaster() const;
  Vistel::Caster* LeftCaster() const;
  float CurrentSpeed() const { return currentSpeed; }
  // Null until the component is created.
  tarn::CarStateMachine* CarStateMachine() const { return _carStateMachine.get(); }
  LinesData* RoadLineSettings() const;

  // Nothing calls it: the machine's update, then the signals.
  void CarLateUpdate();
  void SetSpeed(float speed);
  void SetLinesSetting(LinesData* lane);
  void UpdateVelocity();
  // True with the forward caster's first hit when it has one; never casts.
  bool PerformBoxCast(engine::RaycastHit& hit) const;
  // Nothing calls these three.
  void ApplyingCarDatasettings();
  void OnRestart();
  void ChangeFollowerCar(platform::mp::NetworkView* view);

  // The body as adding the car in the editor sets it up: interpolated, 1500 kg, damped,
  // upright and at its height.
  void EditorReset();

  void Awake() override;
  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  std::unique_ptr<tarn::CarStateMachine> _carStateMachine;
};

}  // namespace tarn
