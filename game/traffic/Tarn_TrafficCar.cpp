#include "game/traffic/Tarn_TrafficCar.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/Linker.h"

namespace tarn {

void Tarn_TrafficCar::ChangeSpeed(float newSpeed) {
  currentSpeed = newSpeed;
  _maximumSpeed = newSpeed;
  maximumSpeed = newSpeed;
}

void Tarn_TrafficCar::ResetSettings() {
  if (!rigid) return;
  rigid->SetVelocity(glm::vec3(0.0f));
  rigid->SetAngularVelocity(glm::vec3(0.0f));
  OnCollider();
}

void Tarn_TrafficCar::OnCollider() {
  if (bodyCollider) bodyCollider->SetEnabled(true);
}

void Tarn_TrafficCar::OffCollider() {
  if (bodyCollider) bodyCollider->SetEnabled(false);
}

void Tarn_TrafficCar::OnSound() {
  if (gameObject()->activeInHierarchy() && engineSoundSource) engineSoundSource->Play();
}

void Tarn_TrafficCar::OffSound() {
  if (gameObject()->activeInHierarchy() && engineSoundSource) engineSoundSource->Stop();
}

tarn::Linker* Tarn_TrafficCar::Linker() const { return tarn::Linker::Instance(); }

// The drive.
int Tarn_TrafficCar::DetectorLayers() { return 0; }
void Tarn_TrafficCar::Start() {}
void Tarn_TrafficCar::OnEnable() { OnSound(); }
void Tarn_TrafficCar::OnDisable() { OffSound(); }
void Tarn_TrafficCar::Update() {}
void Tarn_TrafficCar::FixedUpdate() {}
void Tarn_TrafficCar::LookAhead(float) {}
void Tarn_TrafficCar::TurnWheels(float) {}

}  // namespace tarn
