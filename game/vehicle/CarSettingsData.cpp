#include "game/vehicle/CarSettingsData.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Kestro_AeroDynamics.h"
#include "game/vehicle/Kestro_Axle.h"
#include "game/vehicle/Kestro_Axles.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Clutch.h"
#include "game/vehicle/Kestro_Engine.h"
#include "game/vehicle/Kestro_Gearbox.h"
#include "game/vehicle/Kestro_Input.h"
#include "game/vehicle/Kestro_Stability.h"
#include "game/vehicle/Kestro_WheelCollider.h"

namespace tarn {

namespace CarSettings {

std::shared_ptr<CarSettingsData> CarSettingsData::ForCar(const std::string& key) {
  return engine::Resources::Load<CarSettingsData>("Cars/" + key + "/Settings");
}

}  // namespace CarSettings

namespace {

constexpr const char* kTag = "[CarSettingsDataContainer] ";

std::string Describe(const Kestro_WheelCollider* wheel) {
  return wheel != nullptr ? wheel->gameObject()->name() + " (Kestro_WheelCollider)" : "null";
}

}  // namespace

bool CarSettingsDataContainer::LookUp() {
  carController = GetComponent<Kestro_CarController>();
  rb = GetComponent<engine::Rigidbody>();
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
    return false;
  }
  return true;
}

void CarSettingsDataContainer::SetSettings() {
  if (!CarSettingsData) return;
  const CarSettings::CarSettingsData& data = *CarSettingsData;
  const bool hasController = LookUp();
  if (engine::Rigidbody* body = rb.Get()) {
    const auto& r = data.rigidbodySettings;
    body->SetMass(r.mass);
    body->SetDrag(r.drag);
    body->SetAngularDrag(r.angularDrag);
    body->SetAutomaticInertiaTensor(r.automaticTensor);
    body->SetUseGravity(r.useGravity);
    body->SetAutomaticCenterOfMass(r.automaticCenterOfMass);
    body->SetIsKinematic(r.isKinematic);
  }
  if (!hasController) return;
  Kestro_CarController& car = *carController.Get();

  if (Kestro_Engine* e = car.Engine()) {
    const auto& s = data.engineSettings;
    e->minEngineRPM = s.minEngineRPM;
    e->maxEngineRPM = s.maxEngineRPM;
    e->autoCreateNMCurve = s.autoCreateNMCurve;
    e->maxTorqueAtRPM = s.maxTorqueAtRPM;
    e->turboCharged = s.turboCharged;
    e->maxTurboChargePsi = s.maxTurboChargePsi;
    e->turboChargerCoEfficient = s.turboChargerCoEfficient;
    e->engineFriction = s.engineFriction;
    e->engineInertia = s.engineInertia;
    e->engineRunning = s.engineRunning;
    e->maximumTorqueAsNM = s.maximumTorqueAsNM;
  }
  if (Kestro_Clutch* c = car.Clutch()) {
    const auto& s = data.clutchSettings;
    c->clutchInput = s.clutchInput;
    c->clutchInertia = s.clutchInertia;
    c->automaticClutch = s.automaticClutch;
    c->engageRPM = s.engageRPM;
    c->receivedTorqueAsNM = s.receivedTorqueAsNM;
    c->producedTorqueAsNM = s.producedTorqueAsNM;
  }
  if (Kestro_Gearbox* g = car.Gearbox()) {
    const auto& s = data.gearboxSettings;
    g->gearRatios.Share(s.gearRatios);
    g->currentGear = s.currentGear;
    g->gearInput = s.gearInput;
    g->reverseGearEngaged = s.reverseGearEngaged;
    g->neutralGearEngaged = s.neutralGearEngaged;
    g->shiftingNow = s.shiftingNow;
    g->dontShiftTimer = s.dontShiftTimer;
    g->automaticTransmission = s.automaticTransmission;
    g->shiftThreshold = s.shiftThreshold;
    g->shiftUpRPM = s.shiftUpRPM;
    g->shiftDownRPM = s.shiftDownRPM;
    g->receivedTorqueAsNM = s.receivedTorqueAsNM;
    g->producedTorqueAsNM = s.producedTorqueAsNM;
  }
  if (Kestro_Differential* d = car.Differential()) {
    const auto& s = data.differentialSettings;
    d->differentialType = s.differentialType;
    d->limitedSlipRatio = s.limitedSlipRatio;
    d->finalDriveRatio = s.finalDriveRatio;
  }
  if (car.AxleManager() != nullptr) {
    if (Kestro_Axle* front = car.FrontAxle()) SetAxle(*front, data.axlesFrontSettings);
    if (Kestro_Axle* rear = car.RearAxle()) SetAxle(*rear, data.axlesRearSettings);
  }
  if (Kestro_Input* i = car.Inputs()) {
    const auto& s = data.inputsSettings;
    i->overrideInternalInputs = s.overrideInternalInputs;
    i->overrideExternalInputs = s.overrideExternalInputs;
    i->throttleInput = s.throttleInput;
    i->steerInput = s.steerInput;
    i->brakeInput = s.brakeInput;
    i->handbrakeInput = s.handbrakeInput;
    i->clutchInput = s.clutchInput;
    i->autoReverse = s.autoReverse;
    i->inverseThrottleBrakeOnReverse = s.inverseThrottleBrakeOnReverse;
    i->cutThrottleWhenShifting = s.cutThrottleWhenShifting;
  }
  if (Kestro_AeroDynamics* a = car.AeroDynamics()) {
    a->downForce = data.dynamicsSettings.downForce;
    a->autoReset = data.dynamicsSettings.autoReset;
    a->autoResetTime = data.dynamicsSettings.autoResetTime;
  }
  if (Kestro_Stability* st = car.Stability()) {
    const auto& s = data.stabilitySettings;
    st->engageABSThreshold = s.engageABSThreshold;
    st->engageESPThreshold = s.engageESPThreshold;
    st->engageTCSThreshold = s.engageTCSThreshold;
    st->ABSIntensity = s.ABSIntensity;
    st->ESPIntensity = s.ESPIntensity;
    st->TCSIntensity = s.TCSIntensity;
  }
  // A handling preset sets some of these values over the record when the car wakes; a
  // woken car copied into again gets the preset back, or the copy would change how it
  // drives.
  if (car.isActiveAndEnabled()) car.CheckBehavior();
}

void CarSettingsDataContainer::SetAxle(Kestro_Axle& axle, const CarSettings::AxleSettings& s) {
  axle.antirollForce = s.antirollForce;
  axle.isSteer = s.isSteer;
  axle.maxSteerAngle = s.maxSteerAngle;
  axle.steerSpeed = s.steerSpeed;
  axle.steerMultiplier = s.steerMultiplier;
  axle.isBrake = s.isBrake;
  axle.maxBrakeTorque = s.maxBrakeTorque;
  axle.brakeMultiplier = s.brakeMultiplier;
  axle.isHandbrake = s.isHandbrake;
  axle.handbrakeMultiplier = s.handbrakeMultiplier;

  Kestro_WheelCollider* left = axle.leftWheelCollider.Get();
  Kestro_WheelCollider* right = axle.rightWheelCollider.Get();
  if (left == nullptr || right == nullptr) {
    engine::Debug::LogError(std::string(kTag) + "left " + Describe(left) + " right " + Describe(right), this);
    return;
  }
  const CarSettings::WheelSettings& w = s.wheelSettings;
  for (Kestro_WheelCollider* wheel : {left, right}) {
    wheel->width = w.width;
    wheel->camber = w.camber;
    wheel->caster = w.caster;
    wheel->offset = w.offset;
    wheel->drawSkid = w.drawSkid;
    wheel->deflatedRadiusMultiplier = w.deflatedRadiusMultiplier;
    wheel->deflatedStiffnessMultiplier = w.deflatedStiffnessMultiplier;
    engine::WheelCollider* c = wheel->WheelCollider();
    if (c == nullptr) continue;
    c->mass = w.mass;
    c->radius = w.radius;
    c->wheelDampingRate = w.wheelDampingRate;
    c->suspensionDistance = w.suspensionDistance;
    c->forceAppPointDistance = w.forceAppPointDistance;
    c->suspensionSpring =
        engine::JointSpring{w.suspensionSpring, w.suspensionDamper, w.suspensionTargetPosition};
    c->forwardFriction = engine::WheelFrictionCurve{
        w.forwardFrictionExtremumSlip, w.forwardFrictionExtremumValue, w.forwardFrictionAsymptoteSlip,
        w.forwardFrictionAsymptoteValue, w.forwardFrictionStiffness};
    c->sidewaysFriction = engine::WheelFrictionCurve{
        w.sidewaysFrictionExtremumSlip, w.sidewaysFrictionExtremumValue, w.sidewaysFrictionAsymptoteSlip,
        w.sidewaysFrictionAsymptoteValue, w.sidewaysFrictionStiffness};
    // The wheel hands its own curves to the collider every step: a woken car's tyres
    // take the record's grip only through them.
    wheel->SetFrictionCurvesForward(w.forwardFrictionExtremumSlip, w.forwardFrictionExtremumValue,
                                    w.forwardFrictionAsymptoteSlip, w.forwardFrictionAsymptoteValue);
    wheel->SetFrictionCurvesSideways(w.sidewaysFrictionExtremumSlip, w.sidewaysFrictionExtremumValue,
                                     w.sidewaysFrictionAsymptoteSlip, w.sidewaysFrictionAsymptoteValue);
  }
}

void CarSettingsDataContainer::GetSettingsToData() {
  engine::Debug::Log("Getting settings from the car controller to the data container.", this);
  if (!CarSettingsData) CarSettingsData = std::make_shared<CarSettings::CarSettingsData>();
  CarSettings::CarSettingsData& data = *CarSettingsData;
  const bool hasController = LookUp();
  if (const engine::Rigidbody* body = rb.Get()) {
    auto& r = data.rigidbodySettings;
    r.mass = body->mass();
    r.drag = body->drag();
    r.angularDrag = body->angularDrag();
    r.automaticTensor = body->automaticInertiaTensor();
    r.useGravity = body->useGravity();
    r.automaticCenterOfMass = body->automaticCenterOfMass();
    r.isKinematic = body->isKinematic();
  }
  if (!hasController) return;
  Kestro_CarController& car = *carController.Get();

  if (const Kestro_Engine* e = car.Engine()) {
    auto& s = data.engineSettings;
    s.minEngineRPM = e->minEngineRPM;
    s.maxEngineRPM = e->maxEngineRPM;
    s.autoCreateNMCurve = e->autoCreateNMCurve;
    s.maxTorqueAtRPM = e->maxTorqueAtRPM;
    s.turboCharged = e->turboCharged;
    s.maxTurboChargePsi = e->maxTurboChargePsi;
    s.turboChargerCoEfficient = e->turboChargerCoEfficient;
    s.engineFriction = e->engineFriction;
    s.engineInertia = e->engineInertia;
    s.engineRunning = e->engineRunning;
    s.maximumTorqueAsNM = e->maximumTorqueAsNM;
  }
  if (const Kestro_Clutch* c = car.Clutch()) {
    auto& s = data.clutchSettings;
    s.clutchInput = c->clutchInput;
    s.clutchInertia = c->clutchInertia;
    s.automaticClutch = c->automaticClutch;
    s.engageRPM = c->engageRPM;
    s.receivedTorqueAsNM = c->receivedTorqueAsNM;
    s.producedTorqueAsNM = c->producedTorqueAsNM;
  }
  if (const Kestro_Gearbox* g = car.Gearbox()) {
    auto& s = data.gearboxSettings;
    s.gearRatios.Share(g->gearRatios);
    s.currentGear = g->currentGear;
    s.gearInput = g->gearInput;
    s.reverseGearEngaged = g->reverseGearEngaged;
    s.neutralGearEngaged = g->neutralGearEngaged;
    s.shiftingNow = g->shiftingNow;
    s.dontShiftTimer = g->dontShiftTimer;
    s.automaticTransmission = g->automaticTransmission;
    s.shiftThreshold = g->shiftThreshold;
    s.shiftUpRPM = g->shiftUpRPM;
    s.shiftDownRPM = g->shiftDownRPM;
    s.receivedTorqueAsNM = g->receivedTorqueAsNM;
    s.producedTorqueAsNM = g->producedTorqueAsNM;
  }
  if (const Kestro_Differential* d = car.Differential()) {
    auto& s = data.differentialSettings;
    s.differentialType = d->differentialType;
    s.limitedSlipRatio = d->limitedSlipRatio;
    s.finalDriveRatio = d->finalDriveRatio;
  }
  if (car.AxleManager() != nullptr) {
    if (Kestro_Axle* front = car.FrontAxle()) GetAxle(*front, data.axlesFrontSettings);
    if (Kestro_Axle* rear = car.RearAxle()) GetAxle(*rear, data.axlesRearSettings);
  }
  if (const Kestro_Input* i = car.Inputs()) {
    auto& s = data.inputsSettings;
    s.overrideInternalInputs = i->overrideInternalInputs;
    s.overrideExternalInputs = i->overrideExternalInputs;
    s.throttleInput = i->throttleInput;
    s.steerInput = i->steerInput;
    s.brakeInput = i->brakeInput;
    s.handbrakeInput = i->handbrakeInput;
    s.clutchInput = i->clutchInput;
    s.autoReverse = i->autoReverse;
    s.inverseThrottleBrakeOnReverse = i->inverseThrottleBrakeOnReverse;
    s.cutThrottleWhenShifting = i->cutThrottleWhenShifting;
  }
  if (const Kestro_AeroDynamics* a = car.AeroDynamics()) {
    data.dynamicsSettings.downForce = a->downForce;
    data.dynamicsSettings.autoReset = a->autoReset;
    data.dynamicsSettings.autoResetTime = a->autoResetTime;
  }
  if (const Kestro_Stability* st = car.Stability()) {
    auto& s = data.stabilitySettings;
    s.engageABSThreshold = st->engageABSThreshold;
    s.engageESPThreshold = st->engageESPThreshold;
    s.engageTCSThreshold = st->engageTCSThreshold;
    s.ABSIntensity = st->ABSIntensity;
    s.ESPIntensity = st->ESPIntensity;
    s.TCSIntensity = st->TCSIntensity;
  }
}

void CarSettingsDataContainer::GetAxle(Kestro_Axle& axle, CarSettings::AxleSettings& s) {
  s.antirollForce = axle.antirollForce;
  s.isSteer = axle.isSteer;
  s.maxSteerAngle = axle.maxSteerAngle;
  s.steerSpeed = axle.steerSpeed;
  s.steerMultiplier = axle.steerMultiplier;
  s.isBrake = axle.isBrake;
  s.maxBrakeTorque = axle.maxBrakeTorque;
  s.brakeMultiplier = axle.brakeMultiplier;
  s.isHandbrake = axle.isHandbrake;
  s.handbrakeMultiplier = axle.handbrakeMultiplier;

  Kestro_WheelCollider* left = axle.leftWheelCollider.Get();
  Kestro_WheelCollider* right = axle.rightWheelCollider.Get();
  if (left == nullptr || right == nullptr) {
    engine::Debug::LogError(std::string(kTag) + "left " + Describe(left) + " right " + Describe(right), this);
    return;
  }
  CarSettings::WheelSettings& w = s.wheelSettings;
  // The left wheel is the reference: its values go into the record and onto the right wheel.
  w.width = right->width = left->width;
  w.camber = right->camber = left->camber;
  w.caster = right->caster = left->caster;
  w.offset = right->offset = left->offset;
  w.drawSkid = right->drawSkid = left->drawSkid;
  w.deflatedRadiusMultiplier = right->deflatedRadiusMultiplier = left->deflatedRadiusMultiplier;
  w.deflatedStiffnessMultiplier = right->deflatedStiffnessMultiplier = left->deflatedStiffnessMultiplier;
  engine::WheelCollider* lc = left->WheelCollider();
  engine::WheelCollider* rc = right->WheelCollider();
  if (lc == nullptr || rc == nullptr) return;
  w.mass = rc->mass = lc->mass;
  w.radius = rc->radius = lc->radius;
  w.wheelDampingRate = rc->wheelDampingRate = lc->wheelDampingRate;
  w.suspensionDistance = rc->suspensionDistance = lc->suspensionDistance;
  w.forceAppPointDistance = rc->forceAppPointDistance = lc->forceAppPointDistance;
  rc->forwardFriction = lc->forwardFriction;
  rc->sidewaysFriction = lc->sidewaysFriction;
  w.forwardFrictionExtremumSlip = lc->forwardFriction.extremumSlip;
  w.forwardFrictionExtremumValue = lc->forwardFriction.extremumValue;
  w.forwardFrictionAsymptoteSlip = lc->forwardFriction.asymptoteSlip;
  w.forwardFrictionAsymptoteValue = lc->forwardFriction.asymptoteValue;
  w.forwardFrictionStiffness = lc->forwardFriction.stiffness;
  w.sidewaysFrictionExtremumSlip = lc->sidewaysFriction.extremumSlip;
  w.sidewaysFrictionExtremumValue = lc->sidewaysFriction.extremumValue;
  w.sidewaysFrictionAsymptoteSlip = lc->sidewaysFriction.asymptoteSlip;
  w.sidewaysFrictionAsymptoteValue = lc->sidewaysFriction.asymptoteValue;
  w.sidewaysFrictionStiffness = lc->sidewaysFriction.stiffness;
  // The spring triple is read from the right wheel only.
  w.suspensionSpring = rc->suspensionSpring.spring;
  w.suspensionDamper = rc->suspensionSpring.damper;
  w.suspensionTargetPosition = rc->suspensionSpring.targetPosition;
}

}  // namespace tarn
