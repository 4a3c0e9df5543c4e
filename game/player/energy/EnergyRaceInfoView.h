#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "game/player/energy/IModeEnergySettings.h"

namespace tarn::engine::ui {
class CanvasGroup;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class EnergyService;

// A mode's energy cost per run beside its start button; the button's group is
// interactive only while the energy covers the cost. Hidden for a mode without cost.
class EnergyRaceInfoView : public engine::Component {
 public:
  void OnEnable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

  ModeType _targetMode = ModeType::None;
  bool _initializeFromCurrentMode = false;
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::Ref<engine::ui::RichText> _text;
  EnergyService* energyService = nullptr;

 private:
  void Refresh();
  void HideElement();

  std::shared_ptr<IModeEnergySettings> _targetModeSettings;
  engine::Subscription energyChanged_;
};

}  // namespace tarn
