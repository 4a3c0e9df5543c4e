#pragma once

#include <string>

#include "game/vehicle/Kestro_Component.h"
#include "game/vehicle/customization/Kestro_CustomizationLoadout.h"

namespace tarn {

class Kestro_VehicleUpgrade_PaintManager;
class Kestro_VehicleUpgrade_WheelManager;
class Kestro_VehicleUpgrade_UpgradeManager;
class Kestro_VehicleUpgrade_SpoilerManager;
class Kestro_VehicleUpgrade_SirenManager;

// A car's customisation loadout and its upgrade managers. When enabled it loads the
// loadout saved under saveFileName (with autoLoadLoadout) and initialises each upgrade
// manager the car has: paint, wheel, upgrade, spoiler, siren.
class Kestro_CustomizationApplier : public Kestro_Component {
 public:
  engine::Ref<Kestro_VehicleUpgrade_PaintManager> _paintManager;
  engine::Ref<Kestro_VehicleUpgrade_WheelManager> _wheelManager;
  engine::Ref<Kestro_VehicleUpgrade_UpgradeManager> _upgradeManager;
  engine::Ref<Kestro_VehicleUpgrade_SpoilerManager> _spoilerManager;
  engine::Ref<Kestro_VehicleUpgrade_SirenManager> _sirenManager;
  std::string saveFileName;  // preference key; the object's name when left empty
  bool autoLoadLoadout = true;
  Kestro_CustomizationLoadout loadout;

  // Each found among the vehicle's children (inactive included) while its cache is empty.
  Kestro_VehicleUpgrade_PaintManager* PaintManager();
  Kestro_VehicleUpgrade_WheelManager* WheelManager();
  Kestro_VehicleUpgrade_UpgradeManager* UpgradeManager();
  Kestro_VehicleUpgrade_SpoilerManager* SpoilerManager();
  Kestro_VehicleUpgrade_SirenManager* SirenManager();

  // A default loadout, replaced by the one saved under saveFileName when there is one
  // (a saved text that does not read is logged and the default kept).
  void LoadLoadout();
  void SaveLoadout();

  // The applier of the car `part` belongs to (its parents first, then the car), kept in
  // `cache`; null when the car has none.
  static Kestro_CustomizationApplier* Of(const Kestro_Component& part,
                                         engine::Ref<Kestro_CustomizationApplier>& cache);

  void Awake() override;
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  template <class T>
  T* Find(engine::Ref<T>& cache);
};

}  // namespace tarn
