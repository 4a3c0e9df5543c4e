/*
 * Ties one car together: it finds the components among its children, copies their readings into
 * its own fields each frame and writes handling presets back into them. Update builds the axle
 * lists first, because the input and drivetrain steps average over them, and reads the inputs
 * before the drivetrain, which uses the clutch and gear values. Preset changes arrive through a
 * subscription held from OnEnable to OnDisable and are applied on a later fixed step. Contacts are
 * passed on to event listeners, damage, particles and sound. A missing component is tolerated
 * throughout, and its part of the work is skipped.
 */
#include "game/vehicle/Kestro_CarController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/addons/Kestro_Damage.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/drivetrain/Kestro_AeroDynamics.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Axles.h"
#include "game/vehicle/drivetrain/Kestro_Clutch.h"
#include "game/vehicle/drivetrain/Kestro_Differential.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/effects/Kestro_Audio.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/effects/Kestro_Particles.h"
#include "game/vehicle/input/Kestro_Input.h"

namespace tarn {

namespace {

constexpr float kPi = engine::PI;
constexpr float kTwoPi = 2.0f * engine::PI;
// Starting and stopping must use the same name, or UpdateComponents could not stop the wait that
// OnEnable began.
constexpr const char* kTakeComponentsRoutine = "TakeComponents";
// How long Lookup may search the children after a start, a little over two frames at 60 fps.
constexpr float kComponentsWindow = 0.04f;  // s

// Inside [lo, hi]: unchanged; outside: the nearer bound (also when the bounds are swapped).
float ClampInto(float value, float lo, float hi) {
  // std::clamp has undefined behaviour when lo exceeds hi, and preset bounds are plain data, so
  // the tests are written out. The lower one comes first: with lo 2 and hi 1, a value of 1.5 gives
  // 2.
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

// The count is held between 1 and maxCount before dividing, so an empty list gives 0 / 1 = 0
// instead of a division by zero. Two axles braking at 1.0 and 0.5 give 1.5 / 2 = 0.75. Past
// maxCount the divisor stops growing.
float Mean(float sum, std::size_t count, std::size_t maxCount) {
  return sum / static_cast<float>(std::clamp<std::size_t>(count, 1, maxCount));
}

}  // namespace

Kestro_CarController::Kestro_CarController() = default;
Kestro_CarController::~Kestro_CarController() = default;

// ---- component properties ----

template <class T>
T* Kestro_CarController::Lookup(engine::Ref<T>& cache) {
  // A cached component is returned whether or not the search window is open. Without one, the
  // children are searched on each call until componentsTaken is set; from then on the component
  // counts as absent, which spares the per-frame callers a repeated search through the hierarchy.
  // A failed search leaves the cache alone, so a component that appears within the window is still
  // found.
  if (T* cached = cache.Get()) return cached;
  if (componentsTaken) return nullptr;
  T* found = GetComponentInChildren<T>(true);
  if (found != nullptr) cache = found;
  return found;
}

Kestro_Input* Kestro_CarController::Inputs() { return Lookup(_inputs); }
// The setters fill the same caches that Lookup reads first. A component can therefore hand itself
// in after the window has closed, as Kestro_AeroDynamics does when it is enabled.
void Kestro_CarController::Inputs(Kestro_Input* value) { _inputs = value; }
Kestro_Engine* Kestro_CarController::Engine() { return Lookup(_engine); }
void Kestro_CarController::Engine(Kestro_Engine* value) { _engine = value; }
Kestro_Clutch* Kestro_CarController::Clutch() { return Lookup(_clutch); }
void Kestro_CarController::Clutch(Kestro_Clutch* value) { _clutch = value; }
Kestro_Gearbox* Kestro_CarController::Gearbox() { return Lookup(_gearbox); }
void Kestro_CarController::Gearbox(Kestro_Gearbox* value) { _gearbox = value; }
Kestro_Differential* Kestro_CarController::Differential() { return Lookup(_differential); }
void Kestro_CarController::Differential(Kestro_Differential* value) { _differential = value; }
Kestro_Axles* Kestro_CarController::AxleManager() { return Lookup(_axles); }
void Kestro_CarController::AxleManager(Kestro_Axles* value) { _axles = value; }
Kestro_AeroDynamics* Kestro_CarController::AeroDynamics() { return Lookup(_aero); }
void Kestro_CarController::AeroDynamics(Kestro_AeroDynamics* value) { _aero = value; }
Kestro_Audio* Kestro_CarController::Audio() { return Lookup(_audio); }
void Kestro_CarController::Audio(Kestro_Audio* value) { _audio = value; }
Kestro_Lights* Kestro_CarController::Lights() { return Lookup(_lights); }
void Kestro_CarController::Lights(Kestro_Lights* value) { _lights = value; }
Kestro_Stability* Kestro_CarController::Stability() { return Lookup(_stability); }
void Kestro_CarController::Stability(Kestro_Stability* value) { _stability = value; }
Kestro_Damage* Kestro_CarController::Damage() { return Lookup(_damage); }
void Kestro_CarController::Damage(Kestro_Damage* value) { _damage = value; }
Kestro_Particles* Kestro_CarController::Particles() { return Lookup(_particles); }
void Kestro_CarController::Particles(Kestro_Particles* value) { _particles = value; }
Kestro_OtherAddons* Kestro_CarController::OtherAddonsManager() { return Lookup(_otherAddons); }
void Kestro_CarController::OtherAddonsManager(Kestro_OtherAddons* value) { _otherAddons = value; }

// Looks on the car's own object only, not its children. The result is stored even when it is null,
// replacing any earlier reference.
engine::Rigidbody* Kestro_CarController::FindRigid() {
  engine::Rigidbody* found = GetComponent<engine::Rigidbody>();
  _rigid = found;
  return found;
}

const std::vector<engine::Ref<Kestro_WheelCollider>>& Kestro_CarController::AllWheelColliders() {
  // The list is filled on first use and then kept, so wheels added later do not enter it. An empty
  // result is not remembered, and the next call searches again.
  if (_allWheelColliders.empty()) {
    for (Kestro_WheelCollider* wheel : GetComponentsInChildren<Kestro_WheelCollider>(true))
      _allWheelColliders.emplace_back(wheel);
  }
  return _allWheelColliders;
}

// Picks the axle whose left wheel lies furthest forward or furthest back along the car's own z
// axis, so the order of the axle list does not matter. With left wheels at z 1.4 and -1.3, front
// gives the first and rear the second. Axles without a left wheel are passed over, and on equal z
// the earlier one wins. Fewer than two axles give null, since one axle cannot be told apart as
// front or rear.
Kestro_Axle* Kestro_CarController::FindEndAxle(bool front) {
  Kestro_Axles* manager = AxleManager();
  const std::vector<Kestro_Axle*>* axles = manager != nullptr ? manager->Axles() : nullptr;
  if (axles == nullptr || axles->size() < 2) return nullptr;
  Kestro_Axle* best = nullptr;
  float bestZ = 0.0f;
  for (Kestro_Axle* axle : *axles) {
    Kestro_WheelCollider* left = axle != nullptr ? axle->leftWheelCollider.Get() : nullptr;
    if (left == nullptr) continue;
    const float z = transform()->InverseTransformPoint(left->transform()->position()).z;
    if (best == nullptr || (front ? z > bestZ : z < bestZ)) {
      best = axle;
      bestZ = z;
    }
  }
  return best;
}

Kestro_Axle* Kestro_CarController::FrontAxle() {
  Kestro_Axles* manager = AxleManager();
  const std::vector<Kestro_Axle*>* axles = manager != nullptr ? manager->Axles() : nullptr;
  // The axle count is tested before the cache, so a car left with fewer than two axles reports no
  // front axle even if one was found earlier.
  if (axles == nullptr || axles->size() < 2) return nullptr;
  if (Kestro_Axle* cached = _axleFront.Get()) return cached;
  _axleFront = FindEndAxle(true);
  return _axleFront.Get();
}

Kestro_Axle* Kestro_CarController::RearAxle() {
  Kestro_Axles* manager = AxleManager();
  const std::vector<Kestro_Axle*>* axles = manager != nullptr ? manager->Axles() : nullptr;
  if (axles == nullptr || axles->size() < 2) return nullptr;
  // Kept apart from the front cache; each end is searched for once and then reused.
  if (Kestro_Axle* cached = _axleRear.Get()) return cached;
  _axleRear = FindEndAxle(false);
  return _axleRear.Get();
}

bool Kestro_CarController::IsGrounded() {
  Kestro_Axles* manager = AxleManager();
  const std::vector<Kestro_Axle*>* axles = manager != nullptr ? manager->Axles() : nullptr;
  if (axles == nullptr) return false;
  // One axle touching the ground is enough; a car on its rear wheels still counts as grounded.
  return std::any_of(axles->begin(), axles->end(),
                     [](const Kestro_Axle* a) { return a != nullptr && a->isGrounded; });
}

// ---- operations ----

void Kestro_CarController::StartEngine() { SetEngine(true); }
void Kestro_CarController::KillEngine() { SetEngine(false); }
void Kestro_CarController::SetEngine(bool state) {
  // Sets the running flag directly, with no starting phase, and does nothing on a car without an
  // engine component.
  if (Kestro_Engine* e = Engine()) e->engineRunning = state;
}

void Kestro_CarController::UpdateComponents() {
  // An inactive car needs no refresh, because OnEnable opens a new search window by itself.
  if (!isActiveAndEnabled()) return;
  // The earlier wait has to go first. Left running, it would set componentsTaken when its own time
  // ran out and close the new window early.
  engine::StopCoroutine(*this, kTakeComponentsRoutine);
  engine::StartCoroutine(*this, kTakeComponentsRoutine, TakeComponents());
}

engine::Task<> Kestro_CarController::TakeComponents() {
  // Opens the window at once and closes it after the wait. Cached components are not cleared, so
  // only the missing ones are looked for again.
  componentsTaken = false;
  co_await engine::WaitForSeconds(kComponentsWindow);
  componentsTaken = true;
}

void Kestro_CarController::OnWheelDeflated() {
  if (Kestro_Audio* audio = Audio()) audio->DeflateWheel();
}
void Kestro_CarController::OnWheelInflated() {
  if (Kestro_Audio* audio = Audio()) audio->InflateWheel();
}

// ---- life cycle ----

void Kestro_CarController::Awake() {
  // Ratios start at 1, not 0, because Drivetrain divides by them. A car without a gearbox or
  // differential keeps these values and its speed figures stay finite.
  differentialRatio = currentGearRatio = lastGearRatio = 1.0f;
  direction = 1;
  currentGear = 0;
  engineRPM = 0.0f;
  reversingNow = false;
  carParams = CarParams::None;
  speed = wheelRPM2Speed = maximumSpeed = tractionWheelRPM2EngineRPM = targetWheelSpeedForCurrentGear = 0.0f;
  producedEngineTorque = producedGearboxTorque = producedDifferentialTorque = 0.0f;
  steerAngle = 0.0f;
  fuelInput_V = throttleInput_V = brakeInput_V = steerInput_V = handbrakeInput_V = clutchInput_V =
      gearInput_V = nosInput_V = 0.0f;
  throttleInput_P = brakeInput_P = steerInput_P = handbrakeInput_P = clutchInput_P = nosInput_P = 0.0f;
  carRoot = GetComponent<CarRoot>();
}

void Kestro_CarController::OnEnable() {
  // The window opens before the spawn event goes out, so listeners that ask for a component during
  // the event can still trigger a search.
  engine::StartCoroutine(*this, kTakeComponentsRoutine, TakeComponents());
  Kestro_Events::Event_OnKestroSpawned(this);
  _behaviorSubscription = Kestro_SceneManager::OnBehaviorChanged().Subscribe([this] { CheckBehavior(); });
  // The subscription reports later changes only, so the preset already selected is checked once by
  // hand.
  CheckBehavior();
}

void Kestro_CarController::OnDisable() {
  Kestro_Events::Event_OnKestroDestroyed(this);
  // Ends the subscription, whose callback captures this car by raw pointer and must not outlive
  // it.
  _behaviorSubscription.Reset();
}

void Kestro_CarController::Update() {
  // While control is off, the lists and readings keep the values of the last controlled frame;
  // they are not zeroed.
  if (!canControl) return;
  FindAxles();
  PlayerInputs();
  VehicleInputs();
  Drivetrain();
}

// ---- per-frame work ----

void Kestro_CarController::FindAxles() {
  // The lists are rebuilt each frame, so a change to an axle's flags takes effect on the next one.
  // They are cleared before the manager is looked up, which leaves them empty when there are no
  // axles. One axle may be in several lists, for example when it is both powered and steered.
  poweredAxles.clear();
  brakedAxles.clear();
  steeredAxles.clear();
  handbrakedAxles.clear();
  Kestro_Axles* manager = AxleManager();
  const std::vector<Kestro_Axle*>* axles = manager != nullptr ? manager->Axles() : nullptr;
  if (axles == nullptr || axles->empty()) return;
  for (Kestro_Axle* a : *axles)
    if (a != nullptr && a->isPower) poweredAxles.push_back(a);
  for (Kestro_Axle* a : *axles)
    if (a != nullptr && a->isBrake) brakedAxles.push_back(a);
  for (Kestro_Axle* a : *axles)
    if (a != nullptr && a->isSteer) steeredAxles.push_back(a);
  for (Kestro_Axle* a : *axles)
    if (a != nullptr && a->isHandbrake) handbrakedAxles.push_back(a);
}

void Kestro_CarController::PlayerInputs() {
  Kestro_Input* stage = Inputs();
  // Without an input component the previous player values stay, unlike the vehicle inputs below,
  // which are reset first.
  if (stage == nullptr) return;
  throttleInput_P = stage->throttleInput;
  brakeInput_P = stage->brakeInput;
  steerInput_P = stage->steerInput;
  handbrakeInput_P = stage->handbrakeInput;
  clutchInput_P = stage->clutchInput;
  nosInput_P = stage->nosInput;
}

void Kestro_CarController::VehicleInputs() {
  // The _P values are what the input component asks for; the _V values are what the components
  // report as applied. Zeroing them first makes a missing component read as 0 instead of leaving
  // its last value behind.
  fuelInput_V = throttleInput_V = brakeInput_V = steerInput_V = handbrakeInput_V = clutchInput_V =
      gearInput_V = nosInput_V = 0.0f;
  if (Kestro_Engine* e = Engine()) fuelInput_V = e->fuelInput;

  float sum = 0.0f;
  for (const Kestro_Axle* a : poweredAxles) sum += a->throttleInput;
  throttleInput_V = Mean(sum, poweredAxles.size(), 20);
  sum = 0.0f;
  for (const Kestro_Axle* a : brakedAxles) sum += a->brakeInput;
  brakeInput_V = Mean(sum, brakedAxles.size(), 20);
  sum = 0.0f;
  for (const Kestro_Axle* a : steeredAxles) sum += a->steerInput;
  steerInput_V = Mean(sum, steeredAxles.size(), 20);
  sum = 0.0f;
  for (const Kestro_Axle* a : handbrakedAxles) sum += a->handbrakeInput;
  handbrakeInput_V = Mean(sum, handbrakedAxles.size(), 20);

  if (Kestro_Clutch* c = Clutch()) clutchInput_V = c->clutchInput;
  if (Kestro_Gearbox* g = Gearbox()) gearInput_V = g->gearInput;
  if (Kestro_OtherAddons* addons = OtherAddonsManager()) {
    // The other inputs are analogue, so the on/off state is turned into 1 or 0 to match them.
    if (Kestro_Nos* nos = addons->Nos()) nosInput_V = nos->nosInUse ? 1.0f : 0.0f;
  }
  if (Kestro_Lights* l = Lights()) {
    lowBeamLights(l->lowBeamHeadlights);
    highBeamLights(l->highBeamHeadlights);
    indicatorsLeftLights(l->indicatorsLeft);
    indicatorsRightLights(l->indicatorsRight);
    indicatorsAllLights(l->indicatorsAll);
  }
  // The angle comes from the front axle alone, not from an average over the steered axles. Without
  // a front axle the last angle stays.
  if (Kestro_Axle* front = FrontAxle()) steerAngle = front->steerAngle;
}

void Kestro_CarController::Drivetrain() {
  if (Kestro_Engine* e = Engine()) {
    engineStarting(e->engineStarting);
    engineRunning(e->engineRunning);
    engineRPM = e->engineRPM;
    minEngineRPM = e->minEngineRPM;
    maxEngineRPM = e->maxEngineRPM;
  }
  if (Kestro_Gearbox* g = Gearbox()) {
    currentGear = g->currentGear;
    // The gearbox keeps its gear in range; a bad value keeps the last ratio.
    if (currentGear >= 0 && currentGear < static_cast<int>(g->gearRatios.size()))
      currentGearRatio = g->gearRatios[static_cast<std::size_t>(currentGear)];
    // The last entry is the top gear; maximumSpeed is worked out from it whichever gear is
    // engaged.
    if (!g->gearRatios.empty()) lastGearRatio = g->gearRatios.back();
    // Reverse is taken from the gearbox's own flag, not from the gear index, which is tested as
    // non-negative above.
    direction = g->reverseGearEngaged ? -1 : 1;
    shiftingNow(g->shiftingNow);
    reversingNow = g->reverseGearEngaged;
  }
  if (Kestro_Differential* d = Differential()) differentialRatio = d->finalDriveRatio;

  float rotation = 0.0f;
  float radius = 0.0f;
  for (const Kestro_Axle* axle : poweredAxles) {
    for (const auto* side : {&axle->leftWheelCollider, &axle->rightWheelCollider}) {
      Kestro_WheelCollider* wheel = side->Get();
      if (wheel == nullptr || !wheel->ColliderEnabled()) continue;
      // Absolute values keep wheels turning in opposite directions from cancelling out: 300 and
      // -300 rpm average to 300, not 0. The result therefore carries no direction.
      rotation += std::abs(wheel->rpm());
      radius += wheel->radius();
    }
  }
  // Each powered axle counts as two wheels, so the cap of 40 wheels matches the cap of 20 axles
  // used for the inputs.
  const std::size_t poweredWheels = poweredAxles.size() * 2;
  if (rotation > 0.1f) rotation = Mean(rotation, poweredWheels, 40);
  if (radius >= 0.1f) radius = Mean(radius, poweredWheels, 40);

  // The engine speed that the driven wheels would impose through the gears. With gear input 1,
  // wheels at 1000 rpm, differential 3.5, gear ratio 2 and clutch input 0 this gives 7000; clutch
  // input 1 separates the two sides and gives 0.
  tractionWheelRPM2EngineRPM =
      gearInput_V * rotation * differentialRatio * currentGearRatio * (1.0f - clutchInput_V);
  // The road speed in km/h that matches the present engine speed in this gear. At 3500 rpm with
  // gear ratio 2 and differential 3.5 the wheels turn at 500 rpm; times 60 / 1000 and a
  // circumference of 2.2 m for a 0.35 m radius, that is about 66.
  targetWheelSpeedForCurrentGear =
      (engineRPM / currentGearRatio / differentialRatio) * (radius * kPi * 2.0f * 60.0f / 1000.0f);
  // The same conversion at the engine's highest speed in top gear: 7000 rpm with ratio 1 and
  // differential 3.5 is 2000 wheel rpm, about 264 km/h at a 0.35 m radius.
  maximumSpeed = radius * kTwoPi * (maxEngineRPM / lastGearRatio / differentialRatio * 60.0f / 1000.0f);
  if (engine::Rigidbody* body = Rigid())
    speed = transform()->InverseTransformDirection(body->velocity()).z * 3.6f;
  // Speed as the wheels see it, not the body: wheels spinning on the spot give a high value here
  // while speed stays near 0.
  wheelRPM2Speed = rotation * radius * kPi * 2.0f * 60.0f / 1000.0f;

  if (Kestro_Engine* e = Engine()) producedEngineTorque = e->producedTorqueAsNM;
  if (Kestro_Gearbox* g = Gearbox()) producedGearboxTorque = g->producedTorqueAsNM;
  if (Kestro_Differential* d = Differential()) producedDifferentialTorque = d->producedTorqueAsNM;
}

// ---- handling presets ----

void Kestro_CarController::CheckBehavior() {
  // Cars flagged ineffectiveBehavior keep their own tuning, and presets count only while the
  // settings override is on and one is selected. Nothing is written here; the work is queued for
  // the next fixed step.
  if (ineffectiveBehavior || !isActiveAndEnabled()) return;
  Kestro_Settings* settings = Kestro_Settings::Instance();
  if (settings == nullptr || !settings->overrideBehavior || settings->SelectedBehaviorType() == nullptr)
    return;
  engine::StartCoroutine(*this, ApplyBehaviorNextStep());
}

engine::Task<> Kestro_CarController::ApplyBehaviorNextStep() {
  // The wait lets the caller, which may be OnEnable, finish before any component is written to.
  co_await engine::WaitForFixedUpdate();
  ApplyBehavior();
}

void Kestro_CarController::ApplyBehavior() {
  Kestro_Settings* settings = Kestro_Settings::Instance();
  const Kestro_Settings::BehaviorType* preset =
      settings != nullptr ? settings->SelectedBehaviorType() : nullptr;
  // The preset is fetched and tested again because the selection may have changed during the wait.
  if (preset == nullptr || ineffectiveBehavior) return;
  const Kestro_Settings::BehaviorType& p = *preset;

  if (engine::Rigidbody* body = Rigid()) body->SetAngularDrag(p.angularDrag);
  // The higher of the front and rear sideways peaks decides, so one grippy end is enough to lower
  // the centre of mass.
  ApplyBehaviorCenterOfMass(std::max(p.sidewaysExtremumValue_F, p.sidewaysExtremumValue_R));

  if (Kestro_Stability* s = Stability()) {
    // Switches are overwritten by the preset, while strengths are only pulled into its range, so a
    // car's own tuning survives where it fits. With a range of 0.5 to 1, a strength of 0.3 becomes
    // 0.5 and 0.7 stays. The result replaces the car's value, and the next preset starts from it.
    s->ABS = p.ABS;
    s->ESP = p.ESP;
    s->TCS = p.TCS;
    s->steeringHelper = p.steeringHelper;
    s->tractionHelper = p.tractionHelper;
    s->angularDragHelper = p.angularDragHelper;
    s->turnHelper = p.turnHelper;
    s->steerHelperStrength =
        ClampInto(s->steerHelperStrength, p.steeringHelperStrengthMinimum, p.steeringHelperStrengthMaximum);
    s->tractionHelperStrength = ClampInto(s->tractionHelperStrength, p.tractionHelperStrengthMinimum,
                                          p.tractionHelperStrengthMaximum);
    s->angularDragHelperStrength =
        ClampInto(s->angularDragHelperStrength, p.angularDragHelperMinimum, p.angularDragHelperMaximum);
    s->turnHelperStrength =
        ClampInto(s->turnHelperStrength, p.turnHelperStrengthMinimum, p.turnHelperStrengthMaximum);
  }

  if (Kestro_Input* input = Inputs()) {
    input->steeringCurve = p.steeringCurve;
    input->steeringLimiter = p.limitSteering;
    input->counterSteering = p.counterSteering;
    input->counterSteerFactor =
        ClampInto(input->counterSteerFactor, p.counterSteeringMinimum, p.counterSteeringMaximum);
    // Comes last, once the new steering curve, limiter and counter-steer values are in place.
    input->ResetInputs();
  }

  Kestro_Axles* manager = AxleManager();
  const std::vector<Kestro_Axle*>* axles = manager != nullptr ? manager->Axles() : nullptr;
  if (axles != nullptr && axles->size() > 1) {
    for (Kestro_Axle* axle : *axles) {
      if (axle == nullptr) continue;
      // A minimum only: a stiffer axle keeps its force, and a softer one is raised to the preset.
      axle->antirollForce = std::max(axle->antirollForce, p.antiRollMinimum);
      axle->steerSpeed = ClampInto(axle->steerSpeed, p.steeringSpeedMinimum, p.steeringSpeedMaximum);
      for (const auto* side : {&axle->leftWheelCollider, &axle->rightWheelCollider}) {
        Kestro_WheelCollider* wheel = side->Get();
        if (wheel == nullptr) continue;
        wheel->driftMode = p.driftMode;
        // Front or rear is decided per wheel by its position in car space, not by the order of the
        // axles. A wheel at exactly z 0 gets the rear curves.
        const bool front = transform()->InverseTransformPoint(wheel->transform()->position()).z > 0.0f;
        if (front) {
          wheel->SetFrictionCurvesForward(p.forwardExtremumSlip_F, p.forwardExtremumValue_F,
                                          p.forwardAsymptoteSlip_F, p.forwardAsymptoteValue_F);
          wheel->SetFrictionCurvesSideways(p.sidewaysExtremumSlip_F, p.sidewaysExtremumValue_F,
                                           p.sidewaysAsymptoteSlip_F, p.sidewaysAsymptoteValue_F);
        } else {
          wheel->SetFrictionCurvesForward(p.forwardExtremumSlip_R, p.forwardExtremumValue_R,
                                          p.forwardAsymptoteSlip_R, p.forwardAsymptoteValue_R);
          wheel->SetFrictionCurvesSideways(p.sidewaysExtremumSlip_R, p.sidewaysExtremumValue_R,
                                           p.sidewaysAsymptoteSlip_R, p.sidewaysAsymptoteValue_R);
        }
      }
    }
  }

  if (Kestro_Gearbox* g = Gearbox()) {
    g->shiftThreshold = p.gearShiftingThreshold;
    g->shiftingTime = ClampInto(g->shiftingTime, p.gearShiftingDelayMinimum, p.gearShiftingDelayMaximum);
  }

  if (Kestro_Differential* d = Differential()) {
    // The preset holds a plain integer, so it is checked against the enum's bounds before the
    // cast. A value outside them leaves the current type in place and is reported once per car,
    // since presets can be applied again and again.
    if (p.differentialType >= 0 && p.differentialType <= static_cast<int>(DifferentialType::Direct)) {
      d->differentialType = static_cast<DifferentialType>(p.differentialType);
    } else if (!_badDifferentialTypeReported) {
      _badDifferentialTypeReported = true;
      engine::Debug::LogError("[Kestro_CarController] Behavior \"" + p.behaviorName +
                                  "\" names differential type " + std::to_string(p.differentialType) +
                                  ", which does not exist; the type is kept.",
                              this);
    }
  }
}

void Kestro_CarController::ApplyBehaviorCenterOfMass(float sidewaysGrip) {
  engine::Rigidbody* body = Rigid();
  if (body == nullptr) return;
  if (sidewaysGrip > HighSidewaysGrip) {
    float height = 0.0f;
    // The saved centre must be the car's own. Without the flag, a second high-grip preset would
    // save the lowered centre and the original could no longer be restored. If no wheel gives a
    // height, the flag stays clear and a later preset tries again.
    if (_centerOfMassLowered || !TryGetWheelForceHeight(height)) return;
    const glm::vec3 com = body->centerOfMass();
    _centerOfMassBeforeLowering = com;
    _centerOfMassLowered = true;
    // Only ever moves down: with a wheel height of 0.2, a centre at 0.5 drops to 0.2, and one at
    // 0.1 stays.
    body->SetCenterOfMass(glm::vec3(com.x, std::min(com.y, height), com.z));
  } else if (_centerOfMassLowered) {
    _centerOfMassLowered = false;
    // A preset with lower grip puts back the saved centre; if nothing was lowered, the body is
    // left alone.
    body->SetCenterOfMass(_centerOfMassBeforeLowering);
  }
}

bool Kestro_CarController::TryGetWheelForceHeight(float& height) {
  // Averages, over the wheels that have a collider, the height in car space at which the tyre
  // forces act. Height is written only on success, so a caller must test the result before using
  // it.
  float sum = 0.0f;
  int count = 0;
  for (const auto& ref : AllWheelColliders()) {
    Kestro_WheelCollider* wheel = ref.Get();
    engine::WheelCollider* collider = wheel != nullptr ? wheel->WheelCollider() : nullptr;
    if (collider == nullptr) continue;
    const glm::vec3 world = collider->transform()->TransformPoint(collider->center);
    const float y = transform()->InverseTransformPoint(world).y;
    // From the wheel centre, go down by the suspension travel left at the target position and by
    // the radius to reach the contact point, then up by the force offset. With y 0.5, travel 0.2,
    // target 0.5, radius 0.35 and offset 0.1 that is 0.5 - 0.1 - 0.35 + 0.1 = 0.15.
    sum += y - collider->suspensionDistance * (1.0f - collider->suspensionSpring.targetPosition) -
           collider->radius + collider->forceAppPointDistance;
    ++count;
  }
  if (count == 0) return false;
  height = sum / static_cast<float>(count);
  return true;
}

// ---- contacts ----

void Kestro_CarController::OnCollisionEnter(const engine::Collision& collision) {
  // Listeners hear of the contact before the car's own components react, so they see the car
  // before this hit's damage is handled.
  Kestro_Events::Event_OnKestroCollision(this, collision);
  if (Kestro_Damage* d = Damage()) d->OnCollision(collision);
  if (Kestro_Particles* p = Particles()) p->OnContact(collision);
  if (Kestro_Audio* a = Audio()) a->OnCollision(collision);
}

void Kestro_CarController::OnCollisionStay(const engine::Collision& collision) {
  // A lasting contact raises the same event again on each call, but damage and sound are left out:
  // they respond to the first touch only.
  Kestro_Events::Event_OnKestroCollision(this, collision);
  if (Kestro_Particles* p = Particles()) p->OnContactStay(collision);
}

void Kestro_CarController::OnCollisionExit(const engine::Collision& collision) {
  // Only the particles need to know that a contact ended; no event is raised for it.
  if (Kestro_Particles* p = Particles()) p->OnContactExit();
}

}  // namespace tarn
