/*
 * Collects the pipes below this object, hands each one the car's controller, and announces the
 * group to the car's add-on holder whenever it is enabled.
 */
#include "game/vehicle/effects/Kestro_Exhausts.h"

#include "game/core/boot/Loading.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/effects/Kestro_Exhaust.h"

namespace tarn {

void Kestro_Exhausts::Awake() {
  if (Loading::IsMainMenu()) {
    gameObject()->SetActive(false);
    return;
  }
  Kestro_CarController* car = CarController();
  if (car == nullptr) {
    SetEnabled(false);
    return;
  }
  Exhaust.clear();
  for (Kestro_Exhaust* exhaust : GetComponentsInChildren<Kestro_Exhaust>(true)) {
    // Handed over directly, since a pipe's Update does nothing while it has no controller.
    exhaust->SetCarController(car);
    Exhaust.emplace_back(exhaust);
  }
}

void Kestro_Exhausts::OnEnable() {
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  if (Kestro_OtherAddons* addOns = car->OtherAddonsManager()) addOns->Exhausts(this);
}

}  // namespace tarn
