#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PersistentEvent.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class Image;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class EnergyService;

// The main menu's fuel counter: value, countdown and an add button that opens the
// energy pop-up. Shown only while energy is in use (in its mode, or in any mode when
// its mode is None).
class EnergyView : public engine::Component {
 public:
  static constexpr const char* MaxText = "MAX";

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  // Developer controls: spend one unit, refill one unit.
  void SpendEnergy();
  void RestoreEnergy();
  // The tap: opens the pop-up below the maximum, nothing at it.
  void OnClick();

  ModeType mode = ModeType::None;
  engine::Ref<engine::ui::RichText> energyValueText;
  engine::Ref<engine::ui::RichText> timerValueText;
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::ui::Image> addFuelImage;
  engine::SpritePtr activeButton;
  engine::SpritePtr pasiveButton;
  std::vector<engine::Ref<engine::GameObject>> objectsToDisableIfNoService;
  bool allowClick = true;
  bool isInitialized = false;
  float checktime = 1.0F;  // s between looks for the service
  EnergyService* energyService = nullptr;
  engine::Coroutine getServiceRoutine;

 private:
  engine::Task<> GetService();
  void Connect();
  void SetVisible(bool visible);
  void Refresh();
  // The registered service, or null once it is gone (shutdown).
  EnergyService* Service();

  engine::ui::PersistentEvent<>::ListenerId clickListener_ = 0;
  bool clickBound_ = false;
};

}  // namespace tarn
