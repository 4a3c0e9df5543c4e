#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <stop_token>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine {
class Rigidbody;
struct Collision;
}  // namespace tarn::engine

namespace tarn {

class CarRoot;
class Kestro_Input;
class Kestro_Engine;
class Kestro_Clutch;
class Kestro_Gearbox;
class Kestro_Differential;
class Kestro_Axles;
class Kestro_Axle;
class Kestro_AeroDynamics;
class Kestro_Audio;
class Kestro_Lights;
class Kestro_Stability;
class Kestro_Damage;
class Kestro_Particles;
class Kestro_OtherAddons;
class Kestro_WheelCollider;

// The car's state byte that the network sync sends.
enum class CarParams : std::uint8_t {
  None = 0,
  ShiftingNow = 1,
  EngineStarting = 2,
  EngineRunning = 4,
  LowBeamLights = 8,
  HighBeamLights = 16,
  IndicatorsLeftLights = 32,
  IndicatorsRightLights = 64,
  IndicatorsAllLights = 128,
};
constexpr CarParams operator|(CarParams a, CarParams b) {
  return static_cast<CarParams>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr CarParams operator&(CarParams a, CarParams b) {
  return static_cast<CarParams>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}

// The hub on the root of every drivable car. The physics lives in the components on
// its children; the controller finds them (they also register themselves when
// enabled), copies the driver's and the vehicle's inputs every frame, derives the
// speed and gear values everyone reads, and applies the selected handling preset.
class Kestro_CarController : public engine::Component {
 public:
  static constexpr float HighSidewaysGrip = 1.5f;  // preset grip above which the centre of mass is lowered

  bool canControl = true;            // false skips the per-frame work entirely
  bool ineffectiveBehavior = false;  // true ignores handling presets
  bool OverrideControl = false;  // input stage takes only throttle, handbrake held (warm-up before a start)

  engine::Ref<engine::Rigidbody> _rigid;
  engine::Ref<Kestro_Input> _inputs;
  engine::Ref<Kestro_Engine> _engine;
  engine::Ref<Kestro_Clutch> _clutch;
  engine::Ref<Kestro_Gearbox> _gearbox;
  engine::Ref<Kestro_Differential> _differential;
  engine::Ref<Kestro_Axles> _axles;
  engine::Ref<Kestro_Axle> _axleFront, _axleRear;
  engine::Ref<Kestro_AeroDynamics> _aero;
  engine::Ref<Kestro_Audio> _audio;
  engine::Ref<Kestro_Lights> _lights;
  engine::Ref<Kestro_Stability> _stability;
  engine::Ref<Kestro_Damage> _damage;
  engine::Ref<Kestro_Particles> _particles;
  engine::Ref<Kestro_OtherAddons> _otherAddons;
  std::vector<engine::Ref<Kestro_WheelCollider>> _allWheelColliders;

  bool componentsTaken = false;  // true 0.04 s after enabling: getters stop searching

  float engineRPM = 0.0f, minEngineRPM = 800.0f, maxEngineRPM = 8000.0f;  // rpm
  int currentGear = 0;                                                    // index into the gearbox's ratios
  float currentGearRatio = 1.0f, lastGearRatio = 1.0f;
  float differentialRatio = 1.0f;
  float speed = 0.0f;                           // km/h, forward, signed
  float wheelRPM2Speed = 0.0f;                  // km/h implied by the powered wheels' rotation
  float maximumSpeed = 0.0f;                    // km/h at maximum engine speed in the highest gear
  float tractionWheelRPM2EngineRPM = 0.0f;      // rpm the powered wheels imply at the engine
  float targetWheelSpeedForCurrentGear = 0.0f;  // km/h the engine speed gives in this gear
  float producedEngineTorque = 0.0f, producedGearboxTorque = 0.0f, producedDifferentialTorque = 0.0f;  // N·m

  // Rebuilt every frame from the axle manager.
  std::vector<Kestro_Axle*> poweredAxles, brakedAxles, steeredAxles, handbrakedAxles;

  int direction = 1;  // 1 forwards, -1 in reverse
  bool reversingNow = false;
  float steerAngle = 0.0f;  // degrees, the front axle's

  // What the vehicle does this frame (_V) and what the driver asks for (_P).
  float fuelInput_V = 0.0f, throttleInput_V = 0.0f, brakeInput_V = 0.0f, steerInput_V = 0.0f,
        handbrakeInput_V = 0.0f, clutchInput_V = 0.0f, gearInput_V = 1.0f, nosInput_V = 0.0f;
  float throttleInput_P = 0.0f, brakeInput_P = 0.0f, steerInput_P = 0.0f, handbrakeInput_P = 0.0f,
        clutchInput_P = 0.0f, nosInput_P = 0.0f;

  engine::Ref<CarRoot> carRoot;
  CarParams carParams = CarParams::None;

  bool _centerOfMassLowered = false;
  glm::vec3 _centerOfMassBeforeLowering{0.0f};

  Kestro_CarController();
  ~Kestro_CarController() override;

  // ---- component properties: the cached component; while componentsTaken is false
  // and the cache is empty, the first match among the children (inactive included).
  Kestro_Input* Inputs();
  void Inputs(Kestro_Input* value);
  Kestro_Engine* Engine();
  void Engine(Kestro_Engine* value);
  Kestro_Clutch* Clutch();
  void Clutch(Kestro_Clutch* value);
  Kestro_Gearbox* Gearbox();
  void Gearbox(Kestro_Gearbox* value);
  Kestro_Differential* Differential();
  void Differential(Kestro_Differential* value);
  Kestro_Axles* AxleManager();
  void AxleManager(Kestro_Axles* value);
  Kestro_AeroDynamics* AeroDynamics();
  void AeroDynamics(Kestro_AeroDynamics* value);
  Kestro_Audio* Audio();
  void Audio(Kestro_Audio* value);
  Kestro_Lights* Lights();
  void Lights(Kestro_Lights* value);
  Kestro_Stability* Stability();
  void Stability(Kestro_Stability* value);
  Kestro_Damage* Damage();
  void Damage(Kestro_Damage* value);
  Kestro_Particles* Particles();
  void Particles(Kestro_Particles* value);
  Kestro_OtherAddons* OtherAddonsManager();
  void OtherAddonsManager(Kestro_OtherAddons* value);

  // The body on the controller's own node, cached on first use.
  engine::Rigidbody* Rigid() {
    if (engine::Rigidbody* body = _rigid.Get()) return body;
    return FindRigid();
  }
  // Every wheel of the car; fetched from the children (inactive included) while empty.
  const std::vector<engine::Ref<Kestro_WheelCollider>>& AllWheelColliders();
  // Null without an axle manager or with fewer than two axles; otherwise the axle
  // whose left wheel lies furthest forward (rearmost for RearAxle), first on a tie,
  // cached for good.
  Kestro_Axle* FrontAxle();
  Kestro_Axle* RearAxle();
  bool IsGrounded();

  // ---- state byte ----
  std::uint8_t GetCarParams() const { return static_cast<std::uint8_t>(carParams); }
  void SetCarParams(std::uint8_t value) { carParams = static_cast<CarParams>(value); }
  bool shiftingNow() const { return Has(CarParams::ShiftingNow); }
  void shiftingNow(bool on) { SetFlag(CarParams::ShiftingNow, on); }
  bool engineStarting() const { return Has(CarParams::EngineStarting); }
  void engineStarting(bool on) { SetFlag(CarParams::EngineStarting, on); }
  bool engineRunning() const { return Has(CarParams::EngineRunning); }
  void engineRunning(bool on) { SetFlag(CarParams::EngineRunning, on); }
  bool lowBeamLights() const { return Has(CarParams::LowBeamLights); }
  void lowBeamLights(bool on) { SetFlag(CarParams::LowBeamLights, on); }
  bool highBeamLights() const { return Has(CarParams::HighBeamLights); }
  void highBeamLights(bool on) { SetFlag(CarParams::HighBeamLights, on); }
  bool indicatorsLeftLights() const { return Has(CarParams::IndicatorsLeftLights); }
  void indicatorsLeftLights(bool on) { SetFlag(CarParams::IndicatorsLeftLights, on); }
  bool indicatorsRightLights() const { return Has(CarParams::IndicatorsRightLights); }
  void indicatorsRightLights(bool on) { SetFlag(CarParams::IndicatorsRightLights, on); }
  bool indicatorsAllLights() const { return Has(CarParams::IndicatorsAllLights); }
  void indicatorsAllLights(bool on) { SetFlag(CarParams::IndicatorsAllLights, on); }
  float physicalSpeed() const { return speed; }

  // ---- operations ----
  void SetCanControl(bool state) { canControl = state; }
  // Set the engine's running flag at once, without its start sequence.
  void StartEngine();
  void KillEngine();
  void SetEngine(bool state);
  // Restarts the components-taken window.
  void UpdateComponents();
  void OnWheelDeflated();
  void OnWheelInflated();
  // Re-applies the selected handling preset at the next physics step.
  void CheckBehavior();

  // The steps of the per-frame work, in the order Update runs them.
  void FindAxles();
  void PlayerInputs();
  void VehicleInputs();
  void Drivetrain();

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;

 private:
  bool Has(CarParams flag) const { return (carParams & flag) == flag; }
  void SetFlag(CarParams flag, bool on) {
    const auto bits = static_cast<std::uint8_t>(flag);
    carParams = static_cast<CarParams>(on ? (GetCarParams() | bits) : (GetCarParams() & ~bits));
  }
  template <class T>
  T* Lookup(engine::Ref<T>& cache);
  engine::Rigidbody* FindRigid();
  engine::Task<> TakeComponents();
  engine::Task<> ApplyBehaviorNextStep();
  void ApplyBehavior();
  void ApplyBehaviorCenterOfMass(float sidewaysGrip);
  bool TryGetWheelForceHeight(float& height);
  Kestro_Axle* FindEndAxle(bool front);

  engine::Subscription _behaviorSubscription;
  bool _badDifferentialTypeReported = false;
};

}  // namespace tarn
