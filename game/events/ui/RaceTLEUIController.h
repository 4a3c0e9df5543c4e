/*
 * Links the race screens in a chain of engine references, from one controller down to the single
 * marks on the course bar. RaceTLEUIController gives out the gameplay HUD and the finish panel.
 * The HUD keeps the checkpoint marks and opponent icons itself, while RaceProgressBar turns a
 * progress value into a place on the bar. RaceFinishPanel wraps the shared FinishPanel and adds
 * rows for the final order. Progress and results arrive as arguments, and the end of a countdown
 * goes back through a callback.
 */
#pragma once

// The race event's HUD (countdown, course bar with checkpoint marks and opponent
// icons, leaderboard) and its result panel. The race mode owns the timing; these
// only display and forward presses.

#include <functional>
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/tween/Tween.h"
#include "game/base/AnalyticsEnums.h"

namespace tarn::engine::ui {
class CanvasGroup;
class Image;
class RectTransform;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class FinishPanel;
class RaceLeaderboardController;
class RaceTLEConfig;
class RaceTLEPlayer;
}  // namespace tarn
namespace tarn::engine::ui {
class Slider;
}
namespace tarn {

class RaceProgressBarElement : public engine::Component {
 public:
  engine::Ref<engine::ui::RectTransform> _root;
  engine::ui::RectTransform* Root() const { return _root.Get(); }
  bool WantsFrameCallbacks() const override { return false; }
};

class PlayerRaceProgressBarElement : public engine::Component {
 public:
  // This is a bar element, not a rectangle: the icon's rectangle is Root()->Root(), and either
  // step can give null. The bar's placing methods take a reference, so check before dereferencing.
  engine::Ref<RaceProgressBarElement> _root;
  engine::Ref<engine::ui::Image> _icon;
  RaceProgressBarElement* Root() const { return _root.Get(); }
  void Initialize(const RaceTLEPlayer& racer);
  bool WantsFrameCallbacks() const override { return false; }
};

class RaceProgressBar : public engine::Component {
 public:
  engine::Ref<engine::ui::Slider> _progressBar;
  engine::Ref<engine::ui::RectTransform> _elementsRoot;
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::ui::RectTransform* ElementsRoot() const { return _elementsRoot.Get(); }

  void Show();
  void Hide();
  void UpdateProgress(float progress);
  void StopFadeTween();
  // Does no more than a position update, so adding an element at 0.25 equals moving it to 0.25.
  // The bar has no list of its elements; the caller must keep them to move them later.
  void AddElement(RaceProgressBarElement& element, float position) {
    UpdateElementPosition(element, position);
  }
  void UpdateElementPosition(RaceProgressBarElement& element, float position);
  glm::vec2 GetPosition(float position) const;
  void OnDisable() override { StopFadeTween(); }
  bool WantsFrameCallbacks() const override { return true; }

 private:
  engine::Tweener _fadeTween;
};

class UICountdownController : public engine::Component {
 public:
  engine::Ref<engine::ui::RichText> _text;
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  static constexpr float FadeSeconds = 0.2F;

  void Run(int seconds, bool ignoreTimeScale, std::function<void()> onComplete);
  bool WantsFrameCallbacks() const override { return true; }

 private:
  // The arguments are taken by value because a coroutine keeps its own copies across suspensions;
  // a reference to an argument of Run could dangle once Run returns.
  engine::Task<> Countdown(int seconds, bool ignoreTimeScale, std::function<void()> onComplete);
};

class RaceTLEGameplayUI : public engine::Component {
 public:
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::Ref<engine::GameObject> _root;
  engine::Ref<UICountdownController> _uiCountdown;
  engine::Ref<RaceLeaderboardController> _leaderboardController;
  engine::Ref<RaceProgressBar> _progressBar;
  std::string _checkpointElement;  // template path of a checkpoint mark
  std::string _playerElement;      // template path of an opponent icon
  engine::Color _passedCheckpointColor{0.0F, 1.0F, 0.0F, 1.0F};

  RaceLeaderboardController* RaceLeaderboard() const { return _leaderboardController.Get(); }
  void InitializeCheckpoints(const std::vector<int>& positions, int count);
  void CreatePlayerElement(RaceTLEPlayer* racer, float progress);
  void ShowRaceProgress();
  void HideRaceProgress();
  void UpdateRaceProgress(float progress);
  void UpdatePlayerProgress(RaceTLEPlayer* racer, float progress);
  // UICountdownController::Run takes whole seconds, so a fractional value such as 3.7 cannot reach
  // it unchanged.
  void StartCountdown(float seconds, std::function<void()> onComplete);
  void MarkCheckpointPassed(int index);
  void Hide();
  // Gives the live list, not a copy: iterators into it do not survive a refill, and a Ref in it
  // can be null once its mark is destroyed.
  const std::vector<engine::Ref<RaceProgressBarElement>>& CheckpointElements() const {
    return _checkpointElements;
  }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  // Keyed by the racer's address, so there is at most one icon per racer object and equal names do
  // not clash. The key does not keep the racer alive; do not dereference it.
  std::map<const RaceTLEPlayer*, engine::Ref<PlayerRaceProgressBarElement>> _playerElements;
  std::vector<engine::Ref<RaceProgressBarElement>> _checkpointElements;
  // Separate from the bar's own _fadeTween: stopping one leaves the other running.
  engine::Tweener _fade;
};

// One row of the final order.
class RacePlayerPositionElement : public engine::Component {
 public:
  engine::Ref<engine::ui::RichText> _nameText;
  engine::Ref<engine::ui::RichText> _positionText;
  engine::Ref<engine::GameObject> _playerView;
  engine::Ref<engine::GameObject> _nonPlayerView;
  void Show(const RaceTLEPlayer& racer, int place, bool isPlayer);
  void Hide();
  bool WantsFrameCallbacks() const override { return false; }
};

class RaceFinishPanel : public engine::Component {
 public:
  engine::Ref<FinishPanel> _basePanel;
  // Its length is not tied to the number of racers: with four rows and three racers, row index 3
  // has no racer.
  std::vector<engine::Ref<RacePlayerPositionElement>> _positionElements;

  void Show(TLEType eventId, int score, int initialScore, int playerPosition,
            const std::vector<engine::Ref<RaceTLEPlayer>>& allPlayers);
  void Hide();
  bool WantsFrameCallbacks() const override { return false; }

 private:
  // Continue and MainMenu have the shape of the two callbacks FinishPanel::Show takes. That panel
  // stores its callbacks, so one that captures this object must not outlive it.
  void Continue();
  void MainMenu();
};

class RaceTLEUIController : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _uiRoot;

  void Initialize(const RaceTLEConfig* config);
  void ShowFinishPanel(TLEType eventId, int score, int initialScore, int playerPosition,
                       const std::vector<engine::Ref<RaceTLEPlayer>>& allPlayers);
  RaceTLEGameplayUI* GameplayUI() const { return _gameplayUI.Get(); }
  // Returns the race's wrapper; the shared panel inside it is its _basePanel.
  RaceFinishPanel* FinishPanelView() const { return _finishPanel.Get(); }

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Ref<RaceTLEGameplayUI> _gameplayUI;
  engine::Ref<RaceFinishPanel> _finishPanel;
  bool _isInitialized = false;
};

}  // namespace tarn
