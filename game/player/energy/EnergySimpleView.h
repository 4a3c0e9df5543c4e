#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine::ui {
class RichText;
}

namespace tarn {

class EnergyService;

// A plain value-and-countdown display of the energy.
class EnergySimpleView : public engine::Component {
 public:
  static constexpr const char* MaxText = "MAX";

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  void Refresh();

  engine::Ref<engine::ui::RichText> energyValueText;
  engine::Ref<engine::ui::RichText> timerValueText;
  EnergyService* energyService = nullptr;

 private:
  // Kept while disabled: the texts are current the moment the view shows again.
  engine::Subscription energyChanged_;
};

}  // namespace tarn
