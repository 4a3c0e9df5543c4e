/*
 * Keeps the car's axles in one list without duplicates. Axles add and remove themselves as they
 * are enabled and disabled, and Axles() hands out the list, refilling it from the car while the
 * controller is still collecting components.
 */
#include "game/vehicle/drivetrain/Kestro_Axles.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"

namespace tarn {

const std::vector<Kestro_Axle*>* Kestro_Axles::Axles() {
  Kestro_CarController* car = CarController();
  if (car == nullptr) return nullptr;
  if (!car->componentsTaken) {
    _axles.clear();
    for (Kestro_Axle* axle : car->GetComponentsInChildren<Kestro_Axle>(true)) Add(axle);
  }
  return &_axles;
}

void Kestro_Axles::Add(Kestro_Axle* axle) {
  // An axle can arrive both from its own OnEnable and from the rebuild in Axles(), so repeats are
  // dropped.
  if (axle != nullptr && std::find(_axles.begin(), _axles.end(), axle) == _axles.end())
    _axles.push_back(axle);
}

void Kestro_Axles::Remove(Kestro_Axle* axle) { std::erase(_axles, axle); }

void Kestro_Axles::OnEnable() {
  if (!AttachToController()) return;
  CarController()->AxleManager(this);
}

void Kestro_Axles::ResetAxles() {
  if (!_axles.empty()) return;
  auto make = [this](const char* name) {
    engine::GameObject* node = engine::GameObject::Create(name);
    node->transform()->SetParent(transform(), false);
    return node->AddComponent<Kestro_Axle>();
  };
  Kestro_Axle* front = make("Kestro_Axle_Front");
  front->isSteer = true;
  front->isBrake = true;
  Kestro_Axle* rear = make("Kestro_Axle_Rear");
  rear->isBrake = true;
  rear->isHandbrake = true;
  // The rear axle brakes at 65 percent: 5000 becomes 3250.
  rear->brakeMultiplier = 0.65f;
}

}  // namespace tarn
