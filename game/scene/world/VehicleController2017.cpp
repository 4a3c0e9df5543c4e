/*
 * Runs a simple four-wheel car from the input axes and drives the pitch of its engine sound. Each
 * frame the controller reads input, eases the rev value, sets torque, steering and brakes, then
 * refreshes speed and direction from the rigidbody and copies wheel poses onto the models. A
 * coroutine started beside it moves currentGear up or down from the same speed, and EngineStep
 * turns gear and speed into Revs. The audio component reads Revs for its pitch, while the
 * controller reaches back into it to dip the volume during a shift.
 */
#include "game/scene/world/VehicleController2017.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Light.h"
#include "game/core/boot/Loading.h"

namespace tarn {

namespace {

// Gives null for an index past the end as well as for an empty slot, so a car set up with fewer
// than four wheels is skipped wheel by wheel.
engine::WheelCollider* WheelAt(const std::vector<engine::Ref<engine::WheelCollider>>& wheels, std::size_t i) {
  return i < wheels.size() ? wheels[i].Get() : nullptr;
}

}  // namespace

void VehicleController2017::Start() {
  engine::StartCoroutine(*this, GearChanging());
  // The body is reached through a wheel here because rigid is not set yet; COM, when present,
  // replaces this zero centre a few lines down.
  if (engine::WheelCollider* first = WheelAt(Wheel_Colliders, 0)) {
    if (engine::Rigidbody* body = first->attachedRigidbody()) body->SetCenterOfMass(glm::vec3(0.0f));
  }
  rigid = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = rigid.Get()) {
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    if (const engine::Transform* com = COM.Get()) body->SetCenterOfMass(com->localPosition());
  }
  audioTruck = GetComponent<VehicleAudio2017>();
}

void VehicleController2017::Update() {
  throttleInput = engine::Input::GetAxis("Vertical");
  steerInput = engine::Input::GetAxis("Horizontal");
  handBrake = engine::Input::GetKey(engine::KeyCode::Space);
  // Runs before the speed is refreshed below, so revs, steering limit and brake choice work from
  // the previous frame's currentSpeed and reversing.
  EngineStep();
  if (const engine::Rigidbody* body = rigid.Get()) {
    velocity = body->velocity();
    currentSpeed = glm::length(velocity) * MphPerMetrePerSecond;
    // In the car's own frame z points forward, so a negative z means rolling backwards whatever
    // way the car faces in the world.
    localVel = transform()->InverseTransformDirection(velocity);
    reversing = localVel.z < 0.0f;
  }
  for (std::size_t i = 0; i < Wheel_Colliders.size() && i < Wheel_Transforms.size(); ++i) {
    engine::WheelCollider* wheel = Wheel_Colliders[i].Get();
    engine::Transform* model = Wheel_Transforms[i].Get();
    if (wheel == nullptr || model == nullptr) continue;
    glm::vec3 position;
    glm::quat rotation;
    wheel->GetWorldPose(position, rotation);
    model->SetPositionAndRotation(position, rotation);
  }
}

// Splits nextGearSpeed evenly among the gears and finds how far the speed has come through the
// current one. In gear 2 of 10 at 75 mph, low is 0.2, high 0.3 and f 0.25, so the target is 0.5.
// Once GearFactor settles there, Revs is 0.36 * 0.5 + 0.5 = 0.68.
void VehicleController2017::EngineStep() {
  const float gears = static_cast<float>(numberOfGears);
  const float low = static_cast<float>(currentGear) / gears;
  const float high = static_cast<float>(currentGear + 1) / gears;
  const float f = std::abs(currentSpeed / nextGearSpeed);
  const float target = low == high ? 0.0f : engine::Clamp01((f - low) / (high - low));
  // Closes a share of the gap each frame, 10% at 0.02 s; the clamp keeps a long frame from
  // overshooting the target.
  GearFactor = engine::Lerp(GearFactor, target, std::clamp(5.0f * engine::Time::deltaTime(), 0.0f, 1.0f));
  Revs = ULerp(CurveFactor(low), 1.0f, GearFactor);
  // Revs are updated before this test, so the engine sound still follows the speed of a car that
  // takes no control.
  if (!canControll) return;
  DriveWheels();
  Brakes();
}

void VehicleController2017::DriveWheels() {
  // Reverse gets half the power: full back throttle gives -700 at the default enginePower of 1400.
  const float torque = std::clamp(throttleInput * enginePower, -0.5f * enginePower, enginePower);
  for (std::size_t i : {2u, 3u})
    if (engine::WheelCollider* wheel = WheelAt(Wheel_Colliders, i)) wheel->motorTorque = torque;
  // The steering narrows with speed: full lock at a standstill, half of it at 20 mph.
  const float limit = maxSteer / (currentSpeed / 10.0f);
  // Below 10 mph the limit is wider than maxSteer and changes nothing; at zero speed the division
  // gives infinity, which the clamp accepts.
  const float steer = std::clamp(steerInput * maxSteer, -limit, limit);
  for (std::size_t i : {0u, 1u})
    if (engine::WheelCollider* wheel = WheelAt(Wheel_Colliders, i)) wheel->steerAngle = steer;
}

// Picks one case in order of priority, the handbrake first, then an idle throttle, then throttle
// against the direction of travel. The reverse lamps are settled afterwards, since that test cuts
// across the cases.
void VehicleController2017::Brakes() {
  auto brake = [this](float front, float rear) {
    for (std::size_t i = 0; i < 4; ++i)
      if (engine::WheelCollider* wheel = WheelAt(Wheel_Colliders, i))
        wheel->brakeTorque = i < 2 ? front : rear;
  };
  if (handBrake) {
    if (engine::WheelCollider* w = WheelAt(Wheel_Colliders, 2)) w->brakeTorque = enginePower;
    if (engine::WheelCollider* w = WheelAt(Wheel_Colliders, 3)) w->brakeTorque = enginePower;
    SetLights(brakeLights, 1.0f);
  } else if (std::abs(throttleInput) <= IdleThrottle) {
    // A light hold on all four wheels, 280 at the default power, slows a car left without
    // throttle.
    brake(enginePower / 5.0f, enginePower / 5.0f);
    SetLights(brakeLights, 0.0f);
  } else if ((throttleInput < 0.0f && !reversing) || (throttleInput > 0.0f && reversing)) {
    // The front pair takes twice the torque of the rear: throttle -0.5 while rolling forward gives
    // 700 in front and 350 behind.
    brake(std::abs(throttleInput) * enginePower, std::abs(0.5f * throttleInput) * enginePower);
    SetLights(brakeLights, 1.0f);
  } else {
    brake(0.0f, 0.0f);
    SetLights(brakeLights, 0.0f);
  }
  SetLights(reverseLights, 0.0f);
  // Comes last so that backing up under throttle overrides the brake lamps set above, even with
  // the handbrake on.
  if (reversing && throttleInput < 0.0f) {
    SetLights(brakeLights, 0.0f);
    SetLights(reverseLights, 1.0f);
  }
}

void VehicleController2017::SetLights(const std::vector<engine::Ref<engine::Light>>& lights,
                                      float intensity) {
  for (const auto& light : lights)
    if (engine::Light* l = light.Get()) l->SetIntensity(intensity);
}

void VehicleController2017::SetEngineVolume(float volume) {
  VehicleAudio2017* audio = audioTruck.Get();
  if (engine::AudioSource* source = audio != nullptr ? audio->audioSource.Get() : nullptr)
    source->SetVolume(volume);
}

// Steps at most one gear per check. With 10 gears over 300 mph, gear 3 covers 90 to 120 mph: below
// 90 it shifts down, above 120 up. The strict comparisons leave a speed exactly on a boundary in
// its gear.
engine::Task<> VehicleController2017::GearChanging() {
  for (;;) {
    co_await engine::WaitForSeconds(GearCheckPeriod);
    if (reversing) {
      currentGear = 0;
      continue;
    }
    const float gears = static_cast<float>(numberOfGears);
    const float f = std::abs(currentSpeed / nextGearSpeed);
    if (currentGear >= 1 && f < static_cast<float>(currentGear) / gears) {
      SetEngineVolume(DownshiftVolume);
      co_await engine::NextFrame();
      SetEngineVolume(1.0f);
      --currentGear;
    } else if (f > static_cast<float>(currentGear + 1) / gears && currentGear < numberOfGears - 1) {
      SetEngineVolume(UpshiftVolume);
      // The gear number rises after the quiet spell, so EngineStep keeps working with the old
      // gear, GearFactor heading for 1, until the shift is over.
      co_await engine::WaitForSeconds(GearShiftDelay);
      SetEngineVolume(1.0f);
      ++currentGear;
    }
  }
}

void VehicleController2017::Drift() {
  engine::WheelFrictionCurve curve;
  curve.extremumSlip = 0.3f;
  curve.extremumValue = 1.0f;
  curve.asymptoteSlip = 0.1f;
  if (engine::Input::GetKey(engine::KeyCode::LeftShift)) {
    curve.asymptoteValue = 10.0f;
    curve.stiffness = 1.4f;
  } else {
    curve.asymptoteValue = 0.75f;
    curve.stiffness = 1.3f;
  }
  for (std::size_t i : {2u, 3u})
    if (engine::WheelCollider* wheel = WheelAt(Wheel_Colliders, i)) wheel->sidewaysFriction = curve;
}

// ---- VehicleAudio2017 ----

void VehicleAudio2017::Start() {
  m_TruckController = GetComponent<VehicleController2017>();
  // Looked up before the gear source is added below, so the lookup cannot pick up that new source
  // in place of the engine's.
  audioSource = GetComponent<engine::AudioSource>();
  engine::AudioSource* gear = gameObject()->AddComponent<engine::AudioSource>();
  gear->SetLoop(false);
  gear->SetPlayOnAwake(false);
  gear->SetSpatialBlend(0.0f);
  gear->SetVolume(gearVolume);
  gearSource = gear;
  engine::AudioSource* engineSource = audioSource.Get();
  if (engineSource != nullptr) {
    engineSource->SetClip(EngineSound);
    engineSource->SetLoop(true);
    engineSource->Play();
  }
  const std::string scene = Loading::GetActiveSceneName();
  if (scene.find("Garage") != std::string::npos || scene == garageSceneName) {
    // The garage keeps the car silent: the loop started above is stopped, and disabling the
    // component ends the pitch updates.
    if (engineSource != nullptr) engineSource->Stop();
    SetEnabled(false);
  }
}

void VehicleAudio2017::Update() {
  engine::AudioSource* source = audioSource.Get();
  const VehicleController2017* controller = m_TruckController.Get();
  if (source == nullptr || controller == nullptr) return;
  // Revs of 0.5 with the default range gives about 1.067. The cap applies before pitchMultiplier,
  // so a multiplier above 1 can take the pitch past PitchMax.
  source->SetPitch(pitchMultiplier * std::min(PitchMax, PitchMin + (PitchMax - PitchMin) * controller->Revs));
}

void VehicleAudio2017::OnCollisionEnter(const engine::Collision& collision) {
  engine::AudioSource* crash = crashSound.Get();
  // An impact at exactly crashVelocity stays silent, and a crash sound still playing is not
  // restarted by further hits.
  if (crash == nullptr || glm::length(collision.relativeVelocity) <= crashVelocity) return;
  if (!crash->isPlaying()) crash->Play();
}

void VehicleAudio2017::ChangeGear() {
  engine::AudioSource* gear = gearSource.Get();
  if (gear == nullptr) return;
  gear->SetClip(gearShiftClip);
  gear->Play();
}

}  // namespace tarn
