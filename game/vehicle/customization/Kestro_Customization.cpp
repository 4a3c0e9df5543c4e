/*
 * Applies tuning and looks to a car and keeps them in a save of its own. The setters that take a
 * car check it first, then write straight into its axles, drivetrain, lights or particles, and
 * skip parts the car lacks. SaveStats reads the live values back from those parts, and LoadStats
 * checks the stored numbers and sends them through the same setters, so their clamps and fallbacks
 * apply again. ResetStats feeds a reference car's values through the setters too and saves the
 * result.
 */
#include "game/vehicle/customization/Kestro_Customization.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "engine/physics/WheelCollider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/text/Format.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_PlayerPrefsX.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/addons/Kestro_Damage.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/assembly/Kestro_GetBounds.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_Axles.h"
#include "game/vehicle/drivetrain/Kestro_Clutch.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "game/vehicle/effects/Kestro_Light.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/effects/Kestro_Particles.h"
#include "game/vehicle/input/Kestro_Input.h"

namespace tarn {

namespace {

using engine::PlayerPrefs;
using Prefs = Kestro_PlayerPrefsX;

constexpr float kWheelMeshMargin = 0.01f;  // m taken off a wheel mesh's size for its radius

// Each present wheel of the axle; nothing without an axle.
template <class Fn>
void ForWheels(Kestro_Axle* axle, Fn&& fn) {
  if (axle == nullptr) return;
  // Each side is tested on its own, so an axle with a single wheel still gets its value.
  if (Kestro_WheelCollider* left = axle->leftWheelCollider.Get()) fn(*left);
  if (Kestro_WheelCollider* right = axle->rightWheelCollider.Get()) fn(*right);
}

// Each present engine collider of the axle.
template <class Fn>
void ForColliders(Kestro_Axle* axle, Fn&& fn) {
  ForWheels(axle, [&](Kestro_WheelCollider& wheel) {
    // A wheel component can be there without its engine collider, hence the second test.
    if (engine::WheelCollider* collider = wheel.WheelCollider()) fn(*collider);
  });
}

// The left wheel speaks for the whole axle where a single value is read, as in SetSprings and
// ReadAxle.
engine::WheelCollider* LeftCollider(Kestro_Axle* axle) {
  Kestro_WheelCollider* left = axle != nullptr ? axle->leftWheelCollider.Get() : nullptr;
  return left != nullptr ? left->WheelCollider() : nullptr;
}

engine::WheelCollider* RightCollider(Kestro_Axle* axle) {
  Kestro_WheelCollider* right = axle != nullptr ? axle->rightWheelCollider.Get() : nullptr;
  return right != nullptr ? right->WheelCollider() : nullptr;
}

void SetCambers(Kestro_Axle* axle, float camberAngle) {
  ForWheels(axle, [&](Kestro_WheelCollider& wheel) { wheel.camber = camberAngle; });
}

void SetExits(Kestro_Axle* axle, float exit) {
  ForWheels(axle, [&](Kestro_WheelCollider& wheel) { wheel.offset = exit; });
}

void SetDistances(Kestro_Axle* axle, float distance) {
  ForColliders(axle, [&](engine::WheelCollider& c) { c.suspensionDistance = distance; });
}

void SetTargetPositions(Kestro_Axle* axle, float targetPosition) {
  // The spring's target runs opposite to the argument: 0.3 is written as 0.7, a value below 0 ends
  // at 1 and one above 1 ends at 0.
  const float target = 1.0f - engine::Clamp01(targetPosition);
  ForColliders(axle, [&](engine::WheelCollider& c) { c.suspensionSpring.targetPosition = target; });
}

// Both wheels take the left wheel's spring with one value replaced.
template <class Edit>
void SetSprings(Kestro_Axle* axle, Edit&& edit) {
  // Unlike the other axle helpers, this one needs both wheels and changes nothing when either
  // collider is missing. The left spring is copied whole, so a right wheel that was tuned
  // differently takes over the left one's other values as well.
  engine::WheelCollider* left = LeftCollider(axle);
  engine::WheelCollider* right = RightCollider(axle);
  if (left == nullptr || right == nullptr) return;
  engine::JointSpring spring = left->suspensionSpring;
  edit(spring);
  left->suspensionSpring = spring;
  right->suspensionSpring = spring;
}

void SetScale(Kestro_Axle* axle, const engine::MeshFilter* wheel) {
  if (wheel == nullptr) return;
  const float extent = Kestro_GetBounds::MaxBoundsExtentSecond(wheel);
  // A mesh without size would give a wheel of no (or negative) radius.
  if (extent <= kWheelMeshMargin) {
    engine::Debug::LogWarning("[Kestro_Customization] the wheel mesh " + wheel->gameObject()->name() +
                              " has no size; the wheel radius is kept");
    return;
  }
  // A mesh with an extent of 0.36 m gives a radius of 0.35 m.
  Kestro_Customization::SetWheelsRadius(axle, extent - kWheelMeshMargin);
}

// The first low-beam lamp that has a light.
engine::Light* FirstLowBeam(Kestro_CarController& car) {
  // SaveStats takes this one lamp's colour for all headlights, which works because
  // SetHeadlightsColor paints low and high beams alike.
  const Kestro_Lights* lights = car.Lights();
  if (lights == nullptr) return nullptr;
  for (const auto& ref : lights->lights) {
    const Kestro_Light* lamp = ref.Get();
    if (lamp != nullptr && lamp->lightType == LightType::Headlight_LowBeam) return lamp->lightSource.Get();
  }
  return nullptr;
}

// The first system of the first wheel's ground particles.
engine::ParticleSystem* FirstSmoke(Kestro_CarController& car) {
  // One system is enough for the save, since SetSmokeColor gives the same red, green and blue to
  // all of them.
  const Kestro_Particles* particles = car.Particles();
  if (particles == nullptr || particles->wheelParticles.empty()) return nullptr;
  const auto& systems = particles->wheelParticles.front().allWheelParticles;
  return systems.empty() ? nullptr : systems.front().Get();
}

Kestro_Nos* Nos(Kestro_CarController& car) {
  Kestro_OtherAddons* addOns = car.OtherAddonsManager();
  return addOns != nullptr ? addOns->Nos() : nullptr;
}

std::string Key(const Kestro_CarController& car, const char* suffix) {
  // The suffix is joined on as it stands: a car object named Coupe gives "Coupe_ABS" but
  // "CoupeNOS". The object's name is the only thing that tells saves apart, so cars with the same
  // name share one save and a renamed car no longer finds its old one.
  return car.gameObject()->name() + suffix;
}

// The axle values of a car, as the save and the reset read them.
struct AxleValues {
  float camber = 0.0f, distance = 0.0f, spring = 0.0f, damper = 0.0f;
  // The flags tell a real zero from a value that could not be read, so that SaveStats and
  // ResetStats can skip it.
  bool hasCamber = false, hasSuspension = false;
};

AxleValues ReadAxle(Kestro_Axle* axle) {
  AxleValues v;
  // Camber needs only the wheel component, while the suspension values also need its engine
  // collider, so hasCamber can be true with hasSuspension false.
  if (const Kestro_WheelCollider* left = axle != nullptr ? axle->leftWheelCollider.Get() : nullptr) {
    v.camber = left->camber;
    v.hasCamber = true;
  }
  if (const engine::WheelCollider* c = LeftCollider(axle)) {
    v.distance = c->suspensionDistance;
    v.spring = c->suspensionSpring.spring;
    v.damper = c->suspensionSpring.damper;
    v.hasSuspension = true;
  }
  return v;
}

// The stored float under the key, or `current` when there is none or the stored one
// fails `accepts`: the save comes from outside, and a NaN spring wrecks the physics.
float StoredFloat(const std::string& key, float current, const std::function<bool(float)>& accepts) {
  if (!PlayerPrefs::HasKey(key)) return current;
  const float stored = PlayerPrefs::GetFloat(key, current);
  // The finite test runs first, so the predicates never see NaN or infinity. A refused value is
  // logged and stays in the store; it is not overwritten here.
  if (std::isfinite(stored) && accepts(stored)) return stored;
  engine::Debug::LogWarning("[Kestro_Customization] stored " + key + " = " +
                            engine::ToStringShortest(stored) + " is out of range; the car keeps " +
                            engine::ToStringShortest(current));
  return current;
}

// Used for brake and torque, whose setters clamp the range themselves; StoredFloat has already
// ruled out NaN and infinity.
bool AnyFinite(float /*value*/) { return true; }
bool Camber(float v) { return v >= -90.0f && v <= 90.0f; }
// Both ends are allowed. It guards the suspension distances and the gear shifting threshold.
bool UnitRange(float v) { return v >= 0.0f && v <= 1.0f; }
// Guards spring forces and the clutch inertia, where zero is refused; a damper may be zero and
// goes through NotNegative instead.
bool Positive(float v) { return v > 0.0f; }
bool NotNegative(float v) { return v >= 0.0f; }

}  // namespace

// The common gate of the setters: a null car is logged as an error and the caller returns without
// touching anything.
bool Kestro_Customization::CheckVehicle(const Kestro_CarController* vehicle) {
  if (vehicle != nullptr) return true;
  engine::Debug::LogError(VehicleMissing);
  return false;
}

// ---- stance ----

void Kestro_Customization::SetFrontCambers(Kestro_CarController* vehicle, float camberAngle) {
  // The axle may be null; ForWheels accepts that and does nothing.
  if (CheckVehicle(vehicle)) SetCambers(vehicle->FrontAxle(), camberAngle);
}

void Kestro_Customization::SetRearCambers(Kestro_CarController* vehicle, float camberAngle) {
  if (CheckVehicle(vehicle)) SetCambers(vehicle->RearAxle(), camberAngle);
}

void Kestro_Customization::SetFrontWheelExits(Kestro_CarController* vehicle, float exit, bool /*Tuning*/) {
  // The exit goes into both wheels' offset as given, without a range check, and the last argument
  // has no effect.
  if (CheckVehicle(vehicle)) SetExits(vehicle->FrontAxle(), exit);
}

void Kestro_Customization::SetRearWheelExits(Kestro_CarController* vehicle, float exit, bool /*Tuning*/) {
  if (CheckVehicle(vehicle)) SetExits(vehicle->RearAxle(), exit);
}

void Kestro_Customization::SetFrontWheelsRadius(Kestro_CarController* vehicle, float radius) {
  if (CheckVehicle(vehicle)) SetWheelsRadius(vehicle->FrontAxle(), radius);
}

void Kestro_Customization::SetRearWheelsRadius(Kestro_CarController* vehicle, float radius) {
  if (CheckVehicle(vehicle)) SetWheelsRadius(vehicle->RearAxle(), radius);
}

void Kestro_Customization::SetWheelsRadius(Kestro_Axle* axle, float radius) {
  // The radius is stored unchecked. SetScale makes sure it is positive before it calls this; other
  // callers have to do the same.
  ForColliders(axle, [&](engine::WheelCollider& c) { c.radius = radius; });
}

void Kestro_Customization::SetFrontSuspensionsDistances(Kestro_CarController* vehicle, float distance) {
  if (!CheckVehicle(vehicle)) return;
  // In double precision, so the single-precision 0.01 the tuning sends (just below 0.01) counts too.
  if (static_cast<double>(distance) <= MinimumSuspensionDistance) distance = FallbackSuspensionDistance;
  // A distance at or below the minimum has been swapped for the fallback by now, not raised to the
  // minimum.
  SetDistances(vehicle->FrontAxle(), distance);
}

void Kestro_Customization::SetRearSuspensionsDistances(Kestro_CarController* vehicle, float distance) {
  if (!CheckVehicle(vehicle)) return;
  // Same rule and same double comparison as for the front: 0.01f is about 0.0099999998 as a
  // double, so it counts as too small.
  if (static_cast<double>(distance) <= MinimumSuspensionDistance) distance = FallbackSuspensionDistance;
  SetDistances(vehicle->RearAxle(), distance);
}

// ---- the component set's own customisation ----

void Kestro_Customization::SetCustomizationMode(Kestro_CarController* vehicle, bool state) {
  if (vehicle == nullptr) {
    engine::Debug::LogError(CustomizationVehicleMissing);
    return;
  }
  // The player loses control while customising and gets it back when the mode ends.
  vehicle->SetCanControl(!state);
  // The state is not looked at here, so the view goes to TPS both on entering and on leaving the
  // mode.
  if (const Kestro_SceneManager* scene = Kestro_SceneManager::Existing())
    if (Kestro_Camera* camera = scene->activePlayerCamera.Get()) camera->ChangeCamera(CameraMode::TPS);
}

void Kestro_Customization::SetSmokeColor(Kestro_CarController* vehicle, int /*indexOfGroundMaterial*/,
                                         const engine::Color& color) {
  if (!CheckVehicle(vehicle)) return;
  Kestro_Particles* particles = vehicle->Particles();
  if (particles == nullptr) return;
  // The ground material index is ignored: the systems of all wheels and all grounds are painted.
  for (const Kestro_Particles::WheelParticles& wheel : particles->wheelParticles) {
    for (const auto& ref : wheel.allWheelParticles) {
      engine::ParticleSystem* system = ref.Get();
      if (system == nullptr) continue;
      engine::MinMaxGradient& start = system->main().startColor;
      // Read before the mode and colour are overwritten, so each system keeps its own
      // transparency. A system with alpha 0.4 painted with an opaque red becomes red at 0.4.
      const float alpha = start.color().a;
      // From here on the system starts with one flat colour; a gradient or a range set up before
      // is no longer used.
      start.mode = engine::ParticleSystemGradientMode::Color;
      start.colorMax = engine::Color(color.r, color.g, color.b, alpha);
    }
  }
}

void Kestro_Customization::SetHeadlightsColor(Kestro_CarController* vehicle, const engine::Color& color) {
  if (!CheckVehicle(vehicle)) return;
  Kestro_Lights* lights = vehicle->Lights();
  if (lights == nullptr) return;
  // Painting also switches the low beams on, so ResetStats, and LoadStats with a stored colour,
  // leave this flag set on a car that has lights.
  lights->lowBeamHeadlights = true;
  for (const auto& ref : lights->lights) {
    const Kestro_Light* lamp = ref.Get();
    if (lamp == nullptr) continue;
    if (lamp->lightType != LightType::Headlight_LowBeam && lamp->lightType != LightType::Headlight_HighBeam)
      continue;
    if (engine::Light* light = lamp->lightSource.Get()) light->SetColor(color);
  }
}

void Kestro_Customization::SetFrontScale(Kestro_CarController* vehicle, const engine::MeshFilter* wheel) {
  // Only the collider radius follows the mesh; the visible wheels are not changed. A null mesh is
  // ignored without a message.
  if (CheckVehicle(vehicle)) SetScale(vehicle->FrontAxle(), wheel);
}

void Kestro_Customization::SetRearScale(Kestro_CarController* vehicle, const engine::MeshFilter* wheel) {
  if (CheckVehicle(vehicle)) SetScale(vehicle->RearAxle(), wheel);
}

void Kestro_Customization::ChangeWheels(Kestro_CarController* vehicle, const engine::Template* wheel,
                                        bool applyRadius) {
  // Without a template the car keeps its present wheels, and nothing is logged.
  if (!CheckVehicle(vehicle) || wheel == nullptr) return;
  for (const auto& ref : vehicle->AllWheelColliders()) {
    Kestro_WheelCollider* wheelCollider = ref.Get();
    engine::Transform* model = wheelCollider != nullptr ? wheelCollider->wheelModel.Get() : nullptr;
    // A wheel without a model has nowhere to hang the copy, so its radius is left alone too.
    if (model == nullptr) continue;
    if (auto* renderer = model->gameObject()->GetComponent<engine::Renderer>()) renderer->SetEnabled(false);
    // The old look is hidden, not destroyed. A copy fitted by an earlier call is a child of the
    // model as well, so it is hidden here; this has to happen before the new copy is parented, or
    // that one would be switched off too.
    for (engine::Transform* child : model->children()) child->gameObject()->SetActive(false);

    engine::GameObject* copy = engine::Instantiate(*wheel);
    if (copy == nullptr) continue;
    // Measured at the template's own pose, before it takes the model's.
    const float size = applyRadius ? Kestro_GetBounds::MaxBoundsExtent(copy) : 0.0f;
    copy->transform()->SetParent(model, false);
    copy->transform()->SetPositionAndRotation(model->position(), model->rotation());
    // Wheels on the positive x side are mirrored, an x scale of 1 becoming -1, so that one
    // template serves both sides of the car.
    if (model->localPosition().x > 0.0f) {
      glm::vec3 scale = copy->transform()->localScale();
      scale.x = -scale.x;
      copy->transform()->SetLocalScale(scale);
    }
    if (!applyRadius) continue;
    // A model without renderers has no size to take.
    if (size <= 0.0f) {
      engine::Debug::LogWarning("[Kestro_Customization] the wheel model " + copy->name() +
                                " has no size; the wheel radius is kept");
      continue;
    }
    // The measured size is used in full here, without the margin that SetScale takes off.
    if (engine::WheelCollider* collider = wheelCollider->WheelCollider()) collider->radius = size;
  }
}

void Kestro_Customization::SetFrontSuspensionsTargetPos(Kestro_CarController* vehicle, float targetPosition) {
  if (CheckVehicle(vehicle)) SetTargetPositions(vehicle->FrontAxle(), targetPosition);
}

void Kestro_Customization::SetRearSuspensionsTargetPos(Kestro_CarController* vehicle, float targetPosition) {
  if (CheckVehicle(vehicle)) SetTargetPositions(vehicle->RearAxle(), targetPosition);
}

void Kestro_Customization::SetAllSuspensionsTargetPos(Kestro_CarController* vehicle, float targetPosition) {
  // Checked once for both axles, so a missing car is logged once and not twice.
  if (!CheckVehicle(vehicle)) return;
  SetTargetPositions(vehicle->FrontAxle(), targetPosition);
  SetTargetPositions(vehicle->RearAxle(), targetPosition);
}

void Kestro_Customization::SetGearShiftingThreshold(Kestro_CarController* vehicle, float targetValue) {
  if (!CheckVehicle(vehicle)) return;
  // Stored as given, but LoadStats accepts only 0 to 1: a threshold outside that range is saved
  // and then refused on loading.
  if (Kestro_Gearbox* gearbox = vehicle->Gearbox()) gearbox->shiftThreshold = targetValue;
}

void Kestro_Customization::SetClutchThreshold(Kestro_CarController* vehicle, float targetValue) {
  if (!CheckVehicle(vehicle)) return;
  // The threshold is held as the clutch's inertia, and SaveStats reads it back from there.
  if (Kestro_Clutch* clutch = vehicle->Clutch()) clutch->clutchInertia = targetValue;
}

void Kestro_Customization::SetCounterSteering(Kestro_CarController* vehicle, bool state) {
  if (!CheckVehicle(vehicle)) return;
  if (Kestro_Input* input = vehicle->Inputs()) input->counterSteering = state;
}

void Kestro_Customization::SetSteeringLimit(Kestro_CarController* vehicle, bool state) {
  if (!CheckVehicle(vehicle)) return;
  if (Kestro_Input* input = vehicle->Inputs()) input->steeringLimiter = state;
}

void Kestro_Customization::SetNOS(Kestro_CarController* vehicle, bool state) {
  if (!CheckVehicle(vehicle)) return;
  // The switch is the component's own enabled flag, which is also what the save reads.
  if (Kestro_Nos* nos = Nos(*vehicle)) nos->SetEnabled(state);
}

void Kestro_Customization::SetRevLimiter(Kestro_CarController* vehicle, bool state) {
  if (!CheckVehicle(vehicle)) return;
  if (Kestro_Engine* engine = vehicle->Engine()) engine->engineRevLimiter = state;
}

void Kestro_Customization::SetFrontSuspensionsSpringForce(Kestro_CarController* vehicle, float targetValue) {
  // Goes through SetSprings, so the right wheel also ends up with the left wheel's damper and
  // target position.
  if (CheckVehicle(vehicle))
    SetSprings(vehicle->FrontAxle(), [&](engine::JointSpring& s) { s.spring = targetValue; });
}

void Kestro_Customization::SetRearSuspensionsSpringForce(Kestro_CarController* vehicle, float targetValue) {
  if (CheckVehicle(vehicle))
    SetSprings(vehicle->RearAxle(), [&](engine::JointSpring& s) { s.spring = targetValue; });
}

void Kestro_Customization::SetFrontSuspensionsSpringDamper(Kestro_CarController* vehicle, float targetValue) {
  // Only the damper is replaced in the copied spring, so force and damper can be set in either
  // order.
  if (CheckVehicle(vehicle))
    SetSprings(vehicle->FrontAxle(), [&](engine::JointSpring& s) { s.damper = targetValue; });
}

void Kestro_Customization::SetRearSuspensionsSpringDamper(Kestro_CarController* vehicle, float targetValue) {
  if (CheckVehicle(vehicle))
    SetSprings(vehicle->RearAxle(), [&](engine::JointSpring& s) { s.damper = targetValue; });
}

void Kestro_Customization::SetMaximumTorque(Kestro_CarController* vehicle, float targetValue) {
  // A value out of range is clamped, not refused, so the engine may end up with a different torque
  // than the one asked for.
  if (!CheckVehicle(vehicle)) return;
  if (Kestro_Engine* engine = vehicle->Engine())
    engine->maximumTorqueAsNM = engine::Clamp(targetValue, MinimumTorque, MaximumTorque);
}

void Kestro_Customization::SetMaximumBrake(Kestro_CarController* vehicle, float targetValue) {
  if (!CheckVehicle(vehicle)) return;
  Kestro_Axles* manager = vehicle->AxleManager();
  const std::vector<Kestro_Axle*>* axles = manager != nullptr ? manager->Axles() : nullptr;
  if (axles == nullptr) return;
  // A negative request becomes 0. The same torque then goes to each axle of the car, not just the
  // front and rear ones, which is why SaveStats needs only the front axle's value.
  const float torque = engine::Clamp(targetValue, 0.0f, MaximumBrake);
  for (Kestro_Axle* axle : *axles)
    if (axle != nullptr) axle->maxBrakeTorque = torque;
}

void Kestro_Customization::Repair(Kestro_CarController* vehicle) {
  if (!CheckVehicle(vehicle)) return;
  // Only raises the request flag; nothing is mended within this call.
  if (Kestro_Damage* damage = vehicle->Damage()) damage->repairNow = true;
}

void Kestro_Customization::SetESP(Kestro_CarController* vehicle, bool state) {
  if (!CheckVehicle(vehicle)) return;
  // Each assist is a separate flag on the stability component; a car without that component
  // ignores the call silently.
  if (Kestro_Stability* stability = vehicle->Stability()) stability->ESP = state;
}

void Kestro_Customization::SetABS(Kestro_CarController* vehicle, bool state) {
  if (!CheckVehicle(vehicle)) return;
  if (Kestro_Stability* stability = vehicle->Stability()) stability->ABS = state;
}

void Kestro_Customization::SetTCS(Kestro_CarController* vehicle, bool state) {
  if (!CheckVehicle(vehicle)) return;
  if (Kestro_Stability* stability = vehicle->Stability()) stability->TCS = state;
}

void Kestro_Customization::SetSH(Kestro_CarController* vehicle, bool state) {
  if (!CheckVehicle(vehicle)) return;
  if (Kestro_Stability* stability = vehicle->Stability()) stability->steeringHelper = state;
}

void Kestro_Customization::SetSHStrength(Kestro_CarController* vehicle, float value) {
  if (!CheckVehicle(vehicle)) return;
  // The strength is not part of the save, which holds only the helper's on/off flag.
  if (Kestro_Stability* stability = vehicle->Stability()) stability->steerHelperStrength = value;
}

void Kestro_Customization::SetTransmission(Kestro_CarController* vehicle, bool automatic) {
  if (!CheckVehicle(vehicle)) return;
  // Not saved either, so a caller that wants the choice to last has to store it itself.
  if (Kestro_Gearbox* gearbox = vehicle->Gearbox()) gearbox->automaticTransmission = automatic;
}

// ---- the per-car save ----

void Kestro_Customization::SaveStats(Kestro_CarController* vehicle) {
  // Wheel exits, radii, wheel models and suspension target positions are not written, so loading
  // does not bring them back.
  if (!CheckVehicle(vehicle)) return;
  Kestro_CarController& car = *vehicle;
  // Marks that a save exists; LoadStats returns at once without it.
  PlayerPrefs::SetInt(Key(car, "_Customization"), 1);

  Kestro_Axle* front = car.FrontAxle();
  Kestro_Axle* rear = car.RearAxle();
  // Both axles are required: a car that lacks one saves no camber, suspension or brake values at
  // all, though the rest below is still written.
  if (front != nullptr && rear != nullptr) {
    const AxleValues f = ReadAxle(front), r = ReadAxle(rear);
    // A value that could not be read writes no key, so the zeros AxleValues starts with do not get
    // into the save.
    if (f.hasCamber) PlayerPrefs::SetFloat(Key(car, "_FrontCamber"), f.camber);
    if (r.hasCamber) PlayerPrefs::SetFloat(Key(car, "_RearCamber"), r.camber);
    if (f.hasSuspension) PlayerPrefs::SetFloat(Key(car, "_FrontSuspensionsDistance"), f.distance);
    if (r.hasSuspension) PlayerPrefs::SetFloat(Key(car, "_RearSuspensionsDistance"), r.distance);
    if (f.hasSuspension) PlayerPrefs::SetFloat(Key(car, "_FrontSuspensionsSpring"), f.spring);
    if (r.hasSuspension) PlayerPrefs::SetFloat(Key(car, "_RearSuspensionsSpring"), r.spring);
    if (f.hasSuspension) PlayerPrefs::SetFloat(Key(car, "_FrontSuspensionsDamper"), f.damper);
    if (r.hasSuspension) PlayerPrefs::SetFloat(Key(car, "_RearSuspensionsDamper"), r.damper);
    PlayerPrefs::SetFloat(Key(car, "_MaximumBrake"), front->maxBrakeTorque);
  }
  if (const Kestro_Engine* engine = car.Engine()) {
    PlayerPrefs::SetFloat(Key(car, "_MaximumTorque"), engine->maximumTorqueAsNM);
    // This suffix has no underscore, and LoadStats spells it the same way. Changing a suffix in
    // one place only would cut existing saves off from their values.
    Prefs::SetBool(Key(car, "RevLimiter"), engine->engineRevLimiter);
  }
  if (const Kestro_Gearbox* gearbox = car.Gearbox())
    PlayerPrefs::SetFloat(Key(car, "_GearShiftingThreshold"), gearbox->shiftThreshold);
  if (const Kestro_Clutch* clutch = car.Clutch())
    PlayerPrefs::SetFloat(Key(car, "_ClutchingThreshold"), clutch->clutchInertia);
  if (const Kestro_Input* input = car.Inputs()) {
    Prefs::SetBool(Key(car, "_CounterSteering"), input->counterSteering);
    Prefs::SetBool(Key(car, "_LimitSteering"), input->steeringLimiter);
  }
  if (const engine::Light* headlight = FirstLowBeam(car))
    Prefs::SetColor(Key(car, "_HeadlightsColor"), headlight->color());
  if (const engine::ParticleSystem* smoke = FirstSmoke(car))
    Prefs::SetColor(Key(car, "_WheelsSmokeColor"), smoke->main().startColor.color());
  if (const Kestro_Stability* stability = car.Stability()) {
    Prefs::SetBool(Key(car, "_ABS"), stability->ABS);
    Prefs::SetBool(Key(car, "_ESP"), stability->ESP);
    Prefs::SetBool(Key(car, "_TCS"), stability->TCS);
    Prefs::SetBool(Key(car, "_SH"), stability->steeringHelper);
  }
  if (const Kestro_Nos* nos = Nos(car)) Prefs::SetBool(Key(car, "NOS"), nos->enabled());
}

void Kestro_Customization::LoadStats(Kestro_CarController* vehicle) {
  if (!CheckVehicle(vehicle)) return;
  Kestro_CarController& car = *vehicle;
  if (!PlayerPrefs::HasKey(Key(car, "_Customization"))) return;

  // Each value defaults to the car's own, so a key saved by an older car keeps it.
  const AxleValues f = ReadAxle(car.FrontAxle()), r = ReadAxle(car.RearAxle());
  // A missing axle reads as zeros, which go nowhere because the setters skip a null axle.
  SetFrontCambers(vehicle, StoredFloat(Key(car, "_FrontCamber"), f.camber, Camber));
  SetRearCambers(vehicle, StoredFloat(Key(car, "_RearCamber"), r.camber, Camber));
  // The range test comes before the setter's fallback: a stored 1.5 is refused and the car keeps
  // its own distance, while a stored 0.005 passes and is then replaced by the fallback.
  SetFrontSuspensionsDistances(vehicle,
                               StoredFloat(Key(car, "_FrontSuspensionsDistance"), f.distance, UnitRange));
  SetRearSuspensionsDistances(vehicle,
                              StoredFloat(Key(car, "_RearSuspensionsDistance"), r.distance, UnitRange));
  // A stored force of 0 is refused here, so a damaged save cannot leave the car without springs.
  SetFrontSuspensionsSpringForce(vehicle,
                                 StoredFloat(Key(car, "_FrontSuspensionsSpring"), f.spring, Positive));
  SetRearSuspensionsSpringForce(vehicle, StoredFloat(Key(car, "_RearSuspensionsSpring"), r.spring, Positive));
  SetFrontSuspensionsSpringDamper(vehicle,
                                  StoredFloat(Key(car, "_FrontSuspensionsDamper"), f.damper, NotNegative));
  SetRearSuspensionsSpringDamper(vehicle,
                                 StoredFloat(Key(car, "_RearSuspensionsDamper"), r.damper, NotNegative));
  // The predicate lets a stored -500 through, and SetMaximumBrake then turns it into 0.
  if (const Kestro_Axle* front = car.FrontAxle())
    SetMaximumBrake(vehicle, StoredFloat(Key(car, "_MaximumBrake"), front->maxBrakeTorque, AnyFinite));
  if (const Kestro_Engine* engine = car.Engine()) {
    SetMaximumTorque(vehicle, StoredFloat(Key(car, "_MaximumTorque"), engine->maximumTorqueAsNM, AnyFinite));
    // Flags have no range to check, so the car's present state is simply passed as the default.
    SetRevLimiter(vehicle, Prefs::GetBool(Key(car, "RevLimiter"), engine->engineRevLimiter));
  }
  if (const Kestro_Gearbox* gearbox = car.Gearbox())
    SetGearShiftingThreshold(
        vehicle, StoredFloat(Key(car, "_GearShiftingThreshold"), gearbox->shiftThreshold, UnitRange));
  if (const Kestro_Clutch* clutch = car.Clutch())
    SetClutchThreshold(vehicle,
                       StoredFloat(Key(car, "_ClutchingThreshold"), clutch->clutchInertia, Positive));
  if (const Kestro_Input* input = car.Inputs()) {
    SetCounterSteering(vehicle, Prefs::GetBool(Key(car, "_CounterSteering"), input->counterSteering));
    SetSteeringLimit(vehicle, Prefs::GetBool(Key(car, "_LimitSteering"), input->steeringLimiter));
  }
  // No default is passed for a colour, so the key is tested first. Without one the lamps keep
  // their colour and the low beams are not switched on.
  if (PlayerPrefs::HasKey(Key(car, "_HeadlightsColor")))
    SetHeadlightsColor(vehicle, Prefs::GetColor(Key(car, "_HeadlightsColor")));
  if (PlayerPrefs::HasKey(Key(car, "_WheelsSmokeColor")))
    SetSmokeColor(vehicle, 0, Prefs::GetColor(Key(car, "_WheelsSmokeColor")));
  if (const Kestro_Stability* stability = car.Stability()) {
    SetABS(vehicle, Prefs::GetBool(Key(car, "_ABS"), stability->ABS));
    SetESP(vehicle, Prefs::GetBool(Key(car, "_ESP"), stability->ESP));
    SetTCS(vehicle, Prefs::GetBool(Key(car, "_TCS"), stability->TCS));
    SetSH(vehicle, Prefs::GetBool(Key(car, "_SH"), stability->steeringHelper));
  }
  if (const Kestro_Nos* nos = Nos(car)) SetNOS(vehicle, Prefs::GetBool(Key(car, "NOS"), nos->enabled()));
}

void Kestro_Customization::ResetStats(Kestro_CarController* vehicle, Kestro_CarController* defaultCar) {
  if (!CheckVehicle(vehicle)) return;
  // Dropping the marker is enough to disable the save: the other keys stay in the store, but
  // LoadStats no longer looks at them.
  PlayerPrefs::DeleteKey(Key(*vehicle, "_Customization"));
  // Without a reference car the reset ends here, with the save disabled and the car still wearing
  // its present tuning.
  if (!CheckVehicle(defaultCar)) return;
  Kestro_CarController& source = *defaultCar;

  const AxleValues f = ReadAxle(source.FrontAxle()), r = ReadAxle(source.RearAxle());
  // The flags matter here: a reference axle without a left wheel would otherwise hand its zeros
  // on, setting the camber to 0 and the spring force to 0.
  if (f.hasCamber) SetFrontCambers(vehicle, f.camber);
  if (r.hasCamber) SetRearCambers(vehicle, r.camber);
  if (f.hasSuspension) {
    // The setter's minimum applies to the reference car as well, so a very short distance there
    // arrives as the fallback.
    SetFrontSuspensionsDistances(vehicle, f.distance);
    SetFrontSuspensionsSpringForce(vehicle, f.spring);
    SetFrontSuspensionsSpringDamper(vehicle, f.damper);
  }
  if (r.hasSuspension) {
    SetRearSuspensionsDistances(vehicle, r.distance);
    SetRearSuspensionsSpringForce(vehicle, r.spring);
    SetRearSuspensionsSpringDamper(vehicle, r.damper);
  }
  if (const Kestro_Axle* front = source.FrontAxle()) SetMaximumBrake(vehicle, front->maxBrakeTorque);
  if (const Kestro_Engine* engine = source.Engine()) {
    SetMaximumTorque(vehicle, engine->maximumTorqueAsNM);
    SetRevLimiter(vehicle, engine->engineRevLimiter);
  }
  if (const Kestro_Gearbox* gearbox = source.Gearbox())
    SetGearShiftingThreshold(vehicle, gearbox->shiftThreshold);
  if (const Kestro_Clutch* clutch = source.Clutch()) SetClutchThreshold(vehicle, clutch->clutchInertia);
  if (const Kestro_Input* input = source.Inputs()) {
    SetCounterSteering(vehicle, input->counterSteering);
    SetSteeringLimit(vehicle, input->steeringLimiter);
  }
  // Both colours go back to plain white and are not copied from the reference car; the smoke keeps
  // its transparency.
  SetSmokeColor(vehicle, 0, engine::Color::white());
  SetHeadlightsColor(vehicle, engine::Color::white());
  if (const Kestro_Stability* stability = source.Stability()) {
    SetABS(vehicle, stability->ABS);
    SetESP(vehicle, stability->ESP);
    SetTCS(vehicle, stability->TCS);
    SetSH(vehicle, stability->steeringHelper);
  }
  if (const Kestro_Nos* nos = Nos(source)) SetNOS(vehicle, nos->enabled());
  // Must come last, so that it records the values just applied. It also writes the marker deleted
  // at the top again, so the next load restores this reset state.
  SaveStats(vehicle);
}

}  // namespace tarn
