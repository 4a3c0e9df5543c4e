/*
 * Copies a car's physics values between its settings record and its live components, in both
 * directions. Each table pairs record members with component members; Put walks a table to write
 * the component and Take walks the same table to fill the record. SetSettings and
 * GetSettingsToData both start with LookUp, which refreshes the component references, and then
 * visit the same groups in the same order, leaving each axle and its two wheels to SetAxle and
 * GetAxle. Absent components are skipped, so a copy can be partial. Gear ratios travel outside the
 * tables, through Share.
 */
#include "game/vehicle/CarSettingsData.h"

#include <string>
#include <tuple>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_AeroDynamics.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Axles.h"
#include "game/vehicle/drivetrain/Kestro_Clutch.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/input/Kestro_Input.h"

namespace tarn {

namespace CarSettings {

// The key becomes a folder name without any check: key "abc" loads "Cars/abc/Settings".
std::shared_ptr<CarSettingsData> CarSettingsData::ForCar(const std::string& key) {
  return engine::Resources::Load<CarSettingsData>("Cars/" + key + "/Settings");
}

}  // namespace CarSettings

namespace {

constexpr const char* kTag = "[CarSettingsDataContainer] ";

// Accepts null because SetAxle and GetAxle call it exactly when at least one wheel of the pair is
// missing, and the log line should show which.
std::string Describe(const Kestro_WheelCollider* wheel) {
  return wheel != nullptr ? wheel->gameObject()->name() + " (Kestro_WheelCollider)" : "null";
}

// One row of a copy table: a record's field and the component's field of the same value.
template <class S, class C, class T>
struct Field {
  // These point to members, not to objects, so one constant row serves every record and component
  // of its types. Both pointers share the single type T: pairing a float with a bool does not
  // compile, instead of converting silently.
  T S::*settings;
  T C::*component;
  void Put(const S& from, C& to) const { to.*component = from.*settings; }
  void Take(const C& from, S& to) const { to.*settings = from.*component; }
};
// Reads S, C and T off the two member pointers, so a table row needs no template arguments.
template <class S, class C, class T>
Field(T S::*, T C::*) -> Field<S, C, T>;

// A row for a component that keeps the value behind a getter and a setter.
template <class S, class C, class T>
struct Property {
  // The accessors must match these signatures: a const getter that returns T by value and a setter
  // that takes T by value and returns nothing. A setter taking a const reference would not fit a
  // row.
  T S::*settings;
  T (C::*get)() const;
  void (C::*set)(T);
  // Goes through the setter, so whatever the component does when the value changes still happens.
  void Put(const S& from, C& to) const { (to.*set)(from.*settings); }
  void Take(const C& from, S& to) const { to.*settings = (from.*get)(); }
};
template <class S, class C, class T>
Property(T S::*, T (C::*)() const, void (C::*)(T)) -> Property<S, C, T>;

// Both directions read the same table, row by row in its order: a field the copy leaves
// alone is a row the table does not have.
template <class Table, class S, class C>
void Put(const Table& table, const S& from, C& to) {
  // Each row has its own type, hence the generic lambda. The fold over the comma operator runs the
  // rows strictly from first to last, so a table's order is also its write order.
  std::apply([&](const auto&... row) { (row.Put(from, to), ...); }, table);
}
template <class Table, class S, class C>
void Take(const Table& table, const C& from, S& to) {
  // Source comes before target, as in Put, so the component is the second argument here and the
  // third one there.
  std::apply([&](const auto&... row) { (row.Take(from, to), ...); }, table);
}

using namespace CarSettings;  // the tables below name every record

// The body keeps its values behind accessors, so this is the one table built from Property rows;
// the others use Field.
const std::tuple kRigidbody{
    Property{&RigidbodySettings::mass, &engine::Rigidbody::mass, &engine::Rigidbody::SetMass},
    Property{&RigidbodySettings::drag, &engine::Rigidbody::drag, &engine::Rigidbody::SetDrag},
    Property{&RigidbodySettings::angularDrag, &engine::Rigidbody::angularDrag,
             &engine::Rigidbody::SetAngularDrag},
    Property{&RigidbodySettings::automaticTensor, &engine::Rigidbody::automaticInertiaTensor,
             &engine::Rigidbody::SetAutomaticInertiaTensor},
    Property{&RigidbodySettings::useGravity, &engine::Rigidbody::useGravity,
             &engine::Rigidbody::SetUseGravity},
    Property{&RigidbodySettings::automaticCenterOfMass, &engine::Rigidbody::automaticCenterOfMass,
             &engine::Rigidbody::SetAutomaticCenterOfMass},
    Property{&RigidbodySettings::isKinematic, &engine::Rigidbody::isKinematic,
             &engine::Rigidbody::SetIsKinematic},
};

// engineRunning is copied along with the tuning values, so SetSettings also overwrites whether the
// engine counts as running; the record's default is true.
const std::tuple kEngine{
    Field{&EngineSettings::minEngineRPM, &Kestro_Engine::minEngineRPM},
    Field{&EngineSettings::maxEngineRPM, &Kestro_Engine::maxEngineRPM},
    Field{&EngineSettings::autoCreateNMCurve, &Kestro_Engine::autoCreateNMCurve},
    Field{&EngineSettings::maxTorqueAtRPM, &Kestro_Engine::maxTorqueAtRPM},
    Field{&EngineSettings::turboCharged, &Kestro_Engine::turboCharged},
    Field{&EngineSettings::maxTurboChargePsi, &Kestro_Engine::maxTurboChargePsi},
    Field{&EngineSettings::turboChargerCoEfficient, &Kestro_Engine::turboChargerCoEfficient},
    Field{&EngineSettings::engineFriction, &Kestro_Engine::engineFriction},
    Field{&EngineSettings::engineInertia, &Kestro_Engine::engineInertia},
    Field{&EngineSettings::engineRunning, &Kestro_Engine::engineRunning},
    Field{&EngineSettings::maximumTorqueAsNM, &Kestro_Engine::maximumTorqueAsNM},
};

// The input and the two torque values are rows too: SetSettings replaces what the clutch holds at
// that moment, and GetSettingsToData stores it in the record.
const std::tuple kClutch{
    Field{&ClutchSettings::clutchInput, &Kestro_Clutch::clutchInput},
    Field{&ClutchSettings::clutchInertia, &Kestro_Clutch::clutchInertia},
    Field{&ClutchSettings::automaticClutch, &Kestro_Clutch::automaticClutch},
    Field{&ClutchSettings::engageRPM, &Kestro_Clutch::engageRPM},
    Field{&ClutchSettings::receivedTorqueAsNM, &Kestro_Clutch::receivedTorqueAsNM},
    Field{&ClutchSettings::producedTorqueAsNM, &Kestro_Clutch::producedTorqueAsNM},
};

// gearRatios is shared, not copied (below); shiftingTime stays the gearbox's own.
const std::tuple kGearbox{
    Field{&GearboxSettings::currentGear, &Kestro_Gearbox::currentGear},
    Field{&GearboxSettings::gearInput, &Kestro_Gearbox::gearInput},
    Field{&GearboxSettings::reverseGearEngaged, &Kestro_Gearbox::reverseGearEngaged},
    Field{&GearboxSettings::neutralGearEngaged, &Kestro_Gearbox::neutralGearEngaged},
    Field{&GearboxSettings::shiftingNow, &Kestro_Gearbox::shiftingNow},
    Field{&GearboxSettings::dontShiftTimer, &Kestro_Gearbox::dontShiftTimer},
    Field{&GearboxSettings::automaticTransmission, &Kestro_Gearbox::automaticTransmission},
    Field{&GearboxSettings::shiftThreshold, &Kestro_Gearbox::shiftThreshold},
    Field{&GearboxSettings::shiftUpRPM, &Kestro_Gearbox::shiftUpRPM},
    Field{&GearboxSettings::shiftDownRPM, &Kestro_Gearbox::shiftDownRPM},
    Field{&GearboxSettings::receivedTorqueAsNM, &Kestro_Gearbox::receivedTorqueAsNM},
    Field{&GearboxSettings::producedTorqueAsNM, &Kestro_Gearbox::producedTorqueAsNM},
};

// differentialType can be an ordinary row because the record uses the component's own enum, which
// gives both pointers the same T.
const std::tuple kDifferential{
    Field{&DifferentialSettings::differentialType, &Kestro_Differential::differentialType},
    Field{&DifferentialSettings::limitedSlipRatio, &Kestro_Differential::limitedSlipRatio},
    Field{&DifferentialSettings::finalDriveRatio, &Kestro_Differential::finalDriveRatio},
};

// The throttle, steering, brake, handbrake and clutch values are copied together with the
// switches, so SetSettings replaces the current inputs with the record's, which default to 0.
const std::tuple kInput{
    Field{&InputSettings::overrideInternalInputs, &Kestro_Input::overrideInternalInputs},
    Field{&InputSettings::overrideExternalInputs, &Kestro_Input::overrideExternalInputs},
    Field{&InputSettings::throttleInput, &Kestro_Input::throttleInput},
    Field{&InputSettings::steerInput, &Kestro_Input::steerInput},
    Field{&InputSettings::brakeInput, &Kestro_Input::brakeInput},
    Field{&InputSettings::handbrakeInput, &Kestro_Input::handbrakeInput},
    Field{&InputSettings::clutchInput, &Kestro_Input::clutchInput},
    Field{&InputSettings::autoReverse, &Kestro_Input::autoReverse},
    Field{&InputSettings::inverseThrottleBrakeOnReverse, &Kestro_Input::inverseThrottleBrakeOnReverse},
    Field{&InputSettings::cutThrottleWhenShifting, &Kestro_Input::cutThrottleWhenShifting},
};

const std::tuple kAeroDynamics{
    Field{&AeroDynamicSettings::downForce, &Kestro_AeroDynamics::downForce},
    Field{&AeroDynamicSettings::autoReset, &Kestro_AeroDynamics::autoReset},
    Field{&AeroDynamicSettings::autoResetTime, &Kestro_AeroDynamics::autoResetTime},
};

const std::tuple kStability{
    Field{&StabilitySettings::engageABSThreshold, &Kestro_Stability::engageABSThreshold},
    Field{&StabilitySettings::engageESPThreshold, &Kestro_Stability::engageESPThreshold},
    Field{&StabilitySettings::engageTCSThreshold, &Kestro_Stability::engageTCSThreshold},
    Field{&StabilitySettings::ABSIntensity, &Kestro_Stability::ABSIntensity},
    Field{&StabilitySettings::ESPIntensity, &Kestro_Stability::ESPIntensity},
    Field{&StabilitySettings::TCSIntensity, &Kestro_Stability::TCSIntensity},
};

// The record's wheelSettings has no row here: SetAxle and GetAxle move it to and from the wheels
// with the five tables that follow.
const std::tuple kAxle{
    Field{&AxleSettings::antirollForce, &Kestro_Axle::antirollForce},
    Field{&AxleSettings::isSteer, &Kestro_Axle::isSteer},
    Field{&AxleSettings::maxSteerAngle, &Kestro_Axle::maxSteerAngle},
    Field{&AxleSettings::steerSpeed, &Kestro_Axle::steerSpeed},
    Field{&AxleSettings::steerMultiplier, &Kestro_Axle::steerMultiplier},
    Field{&AxleSettings::isBrake, &Kestro_Axle::isBrake},
    Field{&AxleSettings::maxBrakeTorque, &Kestro_Axle::maxBrakeTorque},
    Field{&AxleSettings::brakeMultiplier, &Kestro_Axle::brakeMultiplier},
    Field{&AxleSettings::isHandbrake, &Kestro_Axle::isHandbrake},
    Field{&AxleSettings::handbrakeMultiplier, &Kestro_Axle::handbrakeMultiplier},
};

// WheelSettings is spread over this table and the four below, according to which object owns the
// value. A new wheel field needs a row in the table of its owner, or it is never copied.
const std::tuple kWheel{
    Field{&WheelSettings::width, &Kestro_WheelCollider::width},
    Field{&WheelSettings::camber, &Kestro_WheelCollider::camber},
    Field{&WheelSettings::caster, &Kestro_WheelCollider::caster},
    Field{&WheelSettings::offset, &Kestro_WheelCollider::offset},
    Field{&WheelSettings::drawSkid, &Kestro_WheelCollider::drawSkid},
    Field{&WheelSettings::deflatedRadiusMultiplier, &Kestro_WheelCollider::deflatedRadiusMultiplier},
    Field{&WheelSettings::deflatedStiffnessMultiplier, &Kestro_WheelCollider::deflatedStiffnessMultiplier},
};

// These values live on the engine's collider, not on the Kestro_WheelCollider that wraps it, so
// they are copied only when the wheel returns a collider.
const std::tuple kCollider{
    Field{&WheelSettings::mass, &engine::WheelCollider::mass},
    Field{&WheelSettings::radius, &engine::WheelCollider::radius},
    Field{&WheelSettings::wheelDampingRate, &engine::WheelCollider::wheelDampingRate},
    Field{&WheelSettings::suspensionDistance, &engine::WheelCollider::suspensionDistance},
    Field{&WheelSettings::forceAppPointDistance, &engine::WheelCollider::forceAppPointDistance},
};

// Applied to the collider's suspensionSpring member in place, by reference, so no temporary spring
// has to be assigned back.
const std::tuple kSpring{
    Field{&WheelSettings::suspensionSpring, &engine::JointSpring::spring},
    Field{&WheelSettings::suspensionDamper, &engine::JointSpring::damper},
    Field{&WheelSettings::suspensionTargetPosition, &engine::JointSpring::targetPosition},
};

const std::tuple kForwardFriction{
    Field{&WheelSettings::forwardFrictionExtremumSlip, &engine::WheelFrictionCurve::extremumSlip},
    Field{&WheelSettings::forwardFrictionExtremumValue, &engine::WheelFrictionCurve::extremumValue},
    Field{&WheelSettings::forwardFrictionAsymptoteSlip, &engine::WheelFrictionCurve::asymptoteSlip},
    Field{&WheelSettings::forwardFrictionAsymptoteValue, &engine::WheelFrictionCurve::asymptoteValue},
    Field{&WheelSettings::forwardFrictionStiffness, &engine::WheelFrictionCurve::stiffness},
};

// The component side is the same curve type as in kForwardFriction and only the record side
// differs. Using one table in place of the other would compile and silently mix up forward and
// sideways grip.
const std::tuple kSidewaysFriction{
    Field{&WheelSettings::sidewaysFrictionExtremumSlip, &engine::WheelFrictionCurve::extremumSlip},
    Field{&WheelSettings::sidewaysFrictionExtremumValue, &engine::WheelFrictionCurve::extremumValue},
    Field{&WheelSettings::sidewaysFrictionAsymptoteSlip, &engine::WheelFrictionCurve::asymptoteSlip},
    Field{&WheelSettings::sidewaysFrictionAsymptoteValue, &engine::WheelFrictionCurve::asymptoteValue},
    Field{&WheelSettings::sidewaysFrictionStiffness, &engine::WheelFrictionCurve::stiffness},
};

}  // namespace

// Fetches both references afresh on each call, so components added or replaced since the last copy
// are picked up. The result speaks for the controller alone.
bool CarSettingsDataContainer::LookUp() {
  carController = GetComponent<Kestro_CarController>();
  rb = GetComponent<engine::Rigidbody>();
  // A missing body is logged but does not fail the lookup, so callers test rb themselves before
  // using it.
  if (rb.Get() == nullptr) {
    engine::Debug::LogError(std::string(kTag) + "Rigidbody component not found on " + gameObject()->name() +
                                ". Please add a Rigidbody component to this object.",
                            this);
  }
  if (carController.Get() == nullptr) {
    engine::Debug::LogError(std::string(kTag) + "Kestro_CarController component not found on " +
                                gameObject()->name() +
                                ". Please add a Kestro_CarController component to this object.",
                            this);
    // Callers take this as a stop for the controller's parts only; the body is still copied.
    return false;
  }
  return true;
}

// Without a record this returns silently and changes nothing. With one, each part the controller
// does not have is passed over without a log entry.
void CarSettingsDataContainer::SetSettings() {
  if (!CarSettingsData) return;
  const CarSettings::CarSettingsData& data = *CarSettingsData;
  const bool hasController = LookUp();
  // Comes before the controller check so that an object with a body but no controller still gets
  // its mass, damping and flags.
  if (engine::Rigidbody* body = rb.Get()) Put(kRigidbody, data.rigidbodySettings, *body);
  if (!hasController) return;
  Kestro_CarController& car = *carController.Get();

  if (Kestro_Engine* e = car.Engine()) Put(kEngine, data.engineSettings, *e);
  if (Kestro_Clutch* c = car.Clutch()) Put(kClutch, data.clutchSettings, *c);
  if (Kestro_Gearbox* g = car.Gearbox()) {
    // Done by hand because a Field row can only assign. The gearbox then uses the record's own
    // ratio array, so an in-place edit on one side is seen on the other.
    g->gearRatios.Share(data.gearboxSettings.gearRatios);
    Put(kGearbox, data.gearboxSettings, *g);
  }
  if (Kestro_Differential* d = car.Differential()) Put(kDifferential, data.differentialSettings, *d);
  // The axles are asked for only when the car has an axle manager, and either one may still be
  // absent.
  if (car.AxleManager() != nullptr) {
    if (Kestro_Axle* front = car.FrontAxle()) SetAxle(*front, data.axlesFrontSettings);
    if (Kestro_Axle* rear = car.RearAxle()) SetAxle(*rear, data.axlesRearSettings);
  }
  if (Kestro_Input* i = car.Inputs()) Put(kInput, data.inputsSettings, *i);
  if (Kestro_AeroDynamics* a = car.AeroDynamics()) Put(kAeroDynamics, data.dynamicsSettings, *a);
  if (Kestro_Stability* st = car.Stability()) Put(kStability, data.stabilitySettings, *st);
  // A handling preset sets some of these values over the record when the car wakes; a
  // woken car copied into again gets the preset back, or the copy would change how it
  // drives.
  if (car.isActiveAndEnabled()) car.CheckBehavior();
}

void CarSettingsDataContainer::SetAxle(Kestro_Axle& axle, const CarSettings::AxleSettings& s) {
  // Runs before the wheel check, so an axle with a missing wheel still gets its steering, brake
  // and anti-roll values.
  Put(kAxle, s, axle);

  Kestro_WheelCollider* left = axle.leftWheelCollider.Get();
  Kestro_WheelCollider* right = axle.rightWheelCollider.Get();
  // The wheels are handled as a pair: if one is missing, the other gets nothing either.
  if (left == nullptr || right == nullptr) {
    engine::Debug::LogError(std::string(kTag) + "left " + Describe(left) + " right " + Describe(right), this);
    return;
  }
  const CarSettings::WheelSettings& w = s.wheelSettings;
  // Both wheels receive the same numbers with the same sign; a camber of -2 in the record is
  // written as -2 on the left and on the right.
  for (Kestro_WheelCollider* wheel : {left, right}) {
    Put(kWheel, w, *wheel);
    engine::WheelCollider* c = wheel->WheelCollider();
    // A wheel without an engine collider keeps the kWheel values just written but skips everything
    // below, including its own friction curves.
    if (c == nullptr) continue;
    Put(kCollider, w, *c);
    Put(kSpring, w, c->suspensionSpring);
    Put(kForwardFriction, w, c->forwardFriction);
    Put(kSidewaysFriction, w, c->sidewaysFriction);
    // The wheel hands its own curves to the collider every step: a woken car's tyres
    // take the record's grip only through them.
    wheel->SetFrictionCurvesForward(w.forwardFrictionExtremumSlip, w.forwardFrictionExtremumValue,
                                    w.forwardFrictionAsymptoteSlip, w.forwardFrictionAsymptoteValue);
    // The order is extremum slip and value, then asymptote slip and value: the default record
    // passes 0.35, 1.0, 0.5, 0.75. Stiffness is not an argument, so here it reaches the collider
    // only through the friction tables above.
    wheel->SetFrictionCurvesSideways(w.sidewaysFrictionExtremumSlip, w.sidewaysFrictionExtremumValue,
                                     w.sidewaysFrictionAsymptoteSlip, w.sidewaysFrictionAsymptoteValue);
  }
}

void CarSettingsDataContainer::GetSettingsToData() {
  engine::Debug::Log("Getting settings from the car controller to the data container.", this);
  // An existing record is filled in place, so other holders of the same pointer see the new
  // values. Fields that nothing below reads keep what they had: in a newly made record
  // shiftingTime stays at 0.2.
  if (!CarSettingsData) CarSettingsData = std::make_shared<CarSettings::CarSettingsData>();
  CarSettings::CarSettingsData& data = *CarSettingsData;
  const bool hasController = LookUp();
  // As in SetSettings, the body does not depend on the controller, so its values are captured even
  // when the function returns on the next line.
  if (const engine::Rigidbody* body = rb.Get()) Take(kRigidbody, *body, data.rigidbodySettings);
  if (!hasController) return;
  Kestro_CarController& car = *carController.Get();

  if (const Kestro_Engine* e = car.Engine()) Take(kEngine, *e, data.engineSettings);
  if (const Kestro_Clutch* c = car.Clutch()) Take(kClutch, *c, data.clutchSettings);
  if (const Kestro_Gearbox* g = car.Gearbox()) {
    // The reverse of the Share in SetSettings: the record drops its own ratios and from now on
    // refers to the gearbox's array.
    data.gearboxSettings.gearRatios.Share(g->gearRatios);
    Take(kGearbox, *g, data.gearboxSettings);
  }
  if (const Kestro_Differential* d = car.Differential()) Take(kDifferential, *d, data.differentialSettings);
  if (car.AxleManager() != nullptr) {
    // Reading an axle also writes to the car, because GetAxle brings the right wheel into line
    // with the left.
    if (Kestro_Axle* front = car.FrontAxle()) GetAxle(*front, data.axlesFrontSettings);
    if (Kestro_Axle* rear = car.RearAxle()) GetAxle(*rear, data.axlesRearSettings);
  }
  if (const Kestro_Input* i = car.Inputs()) Take(kInput, *i, data.inputsSettings);
  if (const Kestro_AeroDynamics* a = car.AeroDynamics()) Take(kAeroDynamics, *a, data.dynamicsSettings);
  if (const Kestro_Stability* st = car.Stability()) Take(kStability, *st, data.stabilitySettings);
}

// Fills the record from one axle. The axle is not const because its right wheel is written on the
// way.
void CarSettingsDataContainer::GetAxle(Kestro_Axle& axle, CarSettings::AxleSettings& s) {
  Take(kAxle, axle, s);

  Kestro_WheelCollider* left = axle.leftWheelCollider.Get();
  Kestro_WheelCollider* right = axle.rightWheelCollider.Get();
  // The axle's own values are already in the record at this point; only its wheelSettings keep
  // their earlier contents.
  if (left == nullptr || right == nullptr) {
    engine::Debug::LogError(std::string(kTag) + "left " + Describe(left) + " right " + Describe(right), this);
    return;
  }
  CarSettings::WheelSettings& w = s.wheelSettings;
  // The left wheel is the reference: its values go into the record and onto the right wheel.
  Take(kWheel, *left, w);
  // With a camber of -2 on the left and 1 on the right, the record gets -2 and the right wheel
  // changes to -2.
  Put(kWheel, w, *right);
  engine::WheelCollider* lc = left->WheelCollider();
  engine::WheelCollider* rc = right->WheelCollider();
  // Without both colliders the record holds fresh kWheel values next to older collider, spring and
  // friction values.
  if (lc == nullptr || rc == nullptr) return;
  Take(kCollider, *lc, w);
  // Must follow the Take above: w then holds the left collider's values, while before it the right
  // wheel would get stale ones.
  Put(kCollider, w, *rc);
  // Whole curves are assigned, so stiffness moves across together with the slip and value pairs.
  rc->forwardFriction = lc->forwardFriction;
  rc->sidewaysFriction = lc->sidewaysFriction;
  Take(kForwardFriction, lc->forwardFriction, w);
  Take(kSidewaysFriction, lc->sidewaysFriction, w);
  // The spring triple is read from the right wheel only.
  Take(kSpring, rc->suspensionSpring, w);
}

}  // namespace tarn
