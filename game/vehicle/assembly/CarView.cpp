#include "game/vehicle/assembly/CarView.h"

#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/AnotherPartTuning.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/Kestro_Damage.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/hud/Kestro_Visual_Dashboard.h"

namespace tarn {

void CarView::LoadedFinish(CarRoot* root, bool mainMenu) {
  if (root == nullptr) return;
  // A car may come without a tuning component; its view's parts then stay unattached.
  if (CarTuning* tuning = root->carTuning.Get()) {
    for (const engine::Ref<TuningPart>& part : _parts)
      if (TuningPart* live = part.Get()) tuning->AddPart(live);
    tuning->OnViewSpawned();
  }
  if (mainMenu) return;

  Kestro_CarController* controller = root->CarController();
  // The body arrives after the car has started: its meshes, lamps and wheels join the
  // damage the car already holds, or nothing would ever dent it.
  Kestro_Damage* damage = controller != nullptr ? controller->Damage() : nullptr;
  if (damage != nullptr && damage->automaticInstallation) damage->Collect();
  Kestro_OtherAddons* addOns = controller != nullptr ? controller->OtherAddonsManager() : nullptr;
  Kestro_Visual_Dashboard* dashboard = addOns != nullptr ? addOns->Dashboard() : nullptr;
  if (dashboard == nullptr) return;

  // Under the dashboard's wheel node the model turns with it.
  if (engine::Transform* wheel = steeringWheel.Get()) {
    if (engine::Transform* dashboardWheel = dashboard->steeringWheel.Get())
      wheel->SetParent(dashboardWheel, true);
  }
  if (engine::Transform* needle = speedArrow.Get()) dashboard->speedDial.dial = needle->gameObject();
  if (engine::Transform* needle = rpmArrow.Get()) dashboard->rPMDial.dial = needle->gameObject();
  dashboard->rPMDial.Init();
  dashboard->speedDial.Init();
}

void CarView::GetParts() {
  _parts.clear();
  for (TuningPart* part : GetComponentsInChildren<TuningPart>(false)) _parts.emplace_back(part);
}

}  // namespace tarn
