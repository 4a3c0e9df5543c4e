#pragma once

// The older simple car of the template: four engine wheel colliders (front steered,
// rear driven), a ten-gear sound model and brake and reverse lights, with its engine
// sound beside it. The drift scoring's skid marks read its speed and bend its pitch.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine {
class AudioSource;
class Light;
class Rigidbody;
class WheelCollider;
}  // namespace tarn::engine

namespace tarn {

class VehicleAudio2017;

class VehicleController2017 : public engine::Component {
 public:
  static constexpr float MphPerMetrePerSecond = 2.236936f;
  static constexpr float IdleThrottle = 0.07f;     // |throttle| at or below which the car holds itself
  static constexpr float GearCheckPeriod = 0.01f;  // s between gear checks
  static constexpr float DownshiftVolume = 0.7f;
  static constexpr float UpshiftVolume = 0.3f;

  bool canControll = false;
  std::vector<engine::Ref<engine::WheelCollider>> Wheel_Colliders;  // 0, 1 front; 2, 3 rear
  std::vector<engine::Ref<engine::Transform>> Wheel_Transforms;
  float currentSpeed = 0.0f;  // mph
  float enginePower = 1400.0f;
  float maxSteer = 43.0f;  // degrees
  float throttleInput = 0.0f;
  float steerInput = 0.0f;
  bool handBrake = false;
  float brakePower = 0.0f;
  glm::vec3 velocity{0.0f};
  glm::vec3 localVel{0.0f};
  bool reversing = false;
  engine::Ref<engine::Rigidbody> rigid;
  int numberOfGears = 10;
  int currentGear = 0;
  float GearFactor = 0.0f;      // 0..1 within the gear
  float Revs = 0.0f;            // 0..1
  float GearShiftDelay = 0.3f;  // s
  engine::Ref<VehicleAudio2017> audioTruck;
  std::vector<engine::Ref<engine::Light>> brakeLights;
  std::vector<engine::Ref<engine::Light>> reverseLights;
  engine::Ref<engine::Transform> COM;
  float nextGearSpeed = 300.0f;  // mph spanning all gears
  bool isDrifting = false;

  // Holding left shift loosens the rear wheels' side grip; nothing calls it.
  void Drift();
  static float CurveFactor(float factor) { return 1.0f - (1.0f - factor) * (1.0f - factor); }
  static float ULerp(float from, float to, float value) { return (1.0f - value) * from + value * to; }

  void Start() override;
  void Update() override;

 private:
  void EngineStep();
  void DriveWheels();
  void Brakes();
  void SetLights(const std::vector<engine::Ref<engine::Light>>& lights, float intensity);
  void SetEngineVolume(float volume);
  engine::Task<> GearChanging();
};

class VehicleAudio2017 : public engine::Component {
 public:
  engine::AudioClipPtr EngineSound;
  engine::Ref<engine::AudioSource> gearSource;
  engine::AudioClipPtr gearShiftClip;
  float gearVolume = 1.0f;
  float pitchMultiplier = 1.0f;
  float PitchMin = 0.4343f;
  float PitchMax = 1.7f;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<VehicleController2017> m_TruckController;
  float crashVelocity = 10.0f;  // m/s
  std::string garageSceneName = "Garage";
  engine::Ref<engine::AudioSource> crashSound;

  void ChangeGear();

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace tarn
