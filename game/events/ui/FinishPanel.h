#pragma once

// The shared result panel of the event modes: fades in, animates the event's reward
// track from the score before the run to the saved score, and offers a rewarded ad
// that doubles the run's points.

#include <functional>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/tween/Tween.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class TleScrollController;

class FinishPanel : public engine::Component {
 public:
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::Ref<TleScrollController> _eventProgress;
  float _showDuration = 1.0F;  // s
  engine::Ref<engine::ui::CanvasGroup> _buttonsGroup;
  engine::Ref<engine::ui::Button> _continueButton;
  engine::Ref<engine::ui::Button> _multiplyRewardButton;
  engine::Ref<engine::ui::Button> _returnInMenuButton;
  engine::Ref<engine::ui::RichText> _earnedPointsText;

  void Show(TLEType tleType, int score, int initialScore, std::function<void()> onContinueButtonClick,
            std::function<void()> onMainMenuButtonClick);
  void Hide();
  void ActivateButtons();
  void DeactivateButtons();
  // The buttons take presses (the runner waits for it).
  bool ButtonsUsable() const;

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return true; }

  void OnNextButtonClick();
  void OnMainMenuButtonClick();
  void OnMultiplyRewardButtonClick();

 private:
  engine::Task<> ShowRoutine();
  engine::Task<> ScoreRoutine(std::function<void()> onComplete);

  TLEType _currentTLEType = TLEType::None;
  int _earnedPoints = 0;
  int _currentScore = 0;
  std::function<void()> _onMainMenuButtonClickCallback;
  std::function<void()> _onContinueButtonClickCallback;
  engine::Tweener _fade;
  std::uint64_t _continueId = 0, _menuId = 0, _multiplyId = 0;
};

}  // namespace tarn
