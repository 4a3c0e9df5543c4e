#pragma once

#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "game/vehicle/Kestro_Singleton.h"

namespace tarn {

class Kestro_CustomizationApplier;

// The scene's customisation desk: forwards paint, wheel, level, spoiler and siren
// requests to its target car's upgrade managers. With autoRegisterPlayerVehicle the
// target follows the scene's active player car. Without a target a request does nothing.
class Kestro_CustomizationManager : public Kestro_Singleton<Kestro_CustomizationManager> {
 public:
  static constexpr const char* TypeName = "Kestro_CustomizationManager";

  engine::Ref<Kestro_CustomizationApplier> vehicle;
  bool autoRegisterPlayerVehicle = true;

  void SetTarget(Kestro_CustomizationApplier* newTarget) { vehicle = newTarget; }

  void Paint(const engine::Color& color);
  void ChangeWheels(int wheelIndex);
  void UpgradeSpeed();
  void UpgradeHandling();
  void UpgradeBrake();
  void Spoiler(int index);
  void Siren(int index);

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void OnVehicleChanged();
  engine::Subscription _vehicleChanged;
};

}  // namespace tarn
