#pragma once

#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/modes/police/BestScore.h"

namespace tarn::engine::ui {
class Image;
class RichText;
class Slider;
}  // namespace tarn::engine::ui

namespace tarn {

class ChaseFinalPanel;

// The chase's in-run HUD: the catch bar, the police flash, the police counter, the run's
// time and one message per run; at the end it hands the run to the result panel.
class CatchUI : public engine::Component {
 public:
  static constexpr float VignetteAlpha = 0.95f;
  static constexpr float MessageBackgroundAlpha = 0.75f;

  engine::Ref<engine::GameObject> _gameplayUI;
  engine::Ref<ChaseFinalPanel> _finalPanel;
  engine::Ref<engine::ui::Slider> _catchProgressBar;
  engine::Ref<engine::ui::Image> _policeSignalsVignette;
  engine::Ref<engine::ui::RichText> _scoreCounterText, _timeCounterText, _policeCounterText;
  engine::Ref<engine::ui::Image> _messageBackground;
  engine::Ref<engine::ui::RichText> _messageText;

  void Init();
  void UpdateCatchProgress(float progress);
  void UpdateTime(float seconds);
  void UpdatePolice(int amount);
  void UpdateScore(int amount);
  void AnimatePoliceSpawn(float time);
  // Only the first message of the HUD shows.
  void ShowMessage(const std::string& text, float time);
  void DisplayResults(const BestScore& current, const std::optional<BestScore>& best, int money,
                      bool isPlayerCatched);

  // Whole seconds as hh:mm:ss.
  static std::string FormatTime(float seconds);

  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Task<> PoliceSignals(float time);
  engine::Task<> ShowMessageRoutine(float time);

  engine::Coroutine _policeSignalsRoutine, _showMessageRoutine;
  bool _isMessageDisplayed = false;
};

}  // namespace tarn
