/*
 * Gathers the patrol's screen pieces into one bundle and drives them from a single component.
 * PoliceSpawnUIController loads them under a root and hands a PoliceChaseUIData to its callback;
 * PoliceChaseModeUI keeps such a bundle and reaches the panels through it. Just the mode UI and
 * the distance pointer ask for frame callbacks, so the other components change when one of their
 * methods is called. Loading is asynchronous, so code that needs the panels has to check
 * IsInitialized or wait for OnInitialized.
 */
#pragma once

// What the player sees of a patrol: the HUD elements loaded from their templates (timer
// and counters, the catch bar, the loose timer, the racer pointer) and the result panel.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/ui/PersistentEvent.h"
#include "game/base/Ranges.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/police/PatrolRecords.h"

namespace tarn::engine {
class Camera;
class Template;
}  // namespace tarn::engine
namespace tarn::engine::ui {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class RectTransform;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class PoliceChaseInterceptorController;
class PoliceChaseModeController;
class PoliceChasePoliceSpawner;
class ProgressBar;
struct MarkerData;

// An on-screen pointer to a racer: its distance, over it on screen or on the edge of the
// lower area with an arrow when it is off the pointer area or behind the camera.
class UIDistanceIndicator : public engine::Component {
 public:
  engine::Ref<engine::ui::RectTransform> _root;
  engine::Ref<engine::ui::RichText> _distanceText;
  engine::Ref<engine::ui::RectTransform> _pointer, _pointerArea, _bottomArea, _pointerArrow;
  FloatRange _distanceRange{10.0f, 100.0f};                           // m mapped to 0..1
  // The range runs downward, 1.2 for a near racer and 0.5 for a far one. Putting the ends in
  // rising order would make the pointer grow with distance.
  FloatRange _scaleRange{1.2f, 0.5f};                                 // near to far
  // Just the height changes between the two ends, from 2 to 20 m; x and z stay over the racer.
  VectorRange _offsetRange{{0.0f, 2.0f, 0.0f}, {0.0f, 20.0f, 0.0f}};  // m above the racer

  void Activate(engine::Transform* owner, engine::Transform* target, engine::Camera* camera);
  void Deactivate();
  void UpdateValues();
  void Awake() override;
  void Update() override { UpdateValues(); }
  bool WantsFrameCallbacks() const override { return true; }

 private:
  engine::Ref<engine::Transform> _owner, _target;
  // Not owned. Unlike the two Refs above, a plain pointer does not turn null when its object is
  // destroyed, so the camera has to outlive the time the pointer is active.
  engine::Camera* _camera = nullptr;
};

// Needs no frame callbacks of its own, because the distance indicator it refers to updates itself.
class PoliceChaseTargetIndicatorUI : public engine::Component {
 public:
  std::shared_ptr<MarkerData> _targetIconsData;
  engine::Ref<UIDistanceIndicator> _distanceIndicator;
  engine::Ref<engine::ui::Image> _targetIcon;

  void Activate(BotType bossType, engine::Transform* player, engine::Transform* target);
  void Deactivate();
  bool WantsFrameCallbacks() const override { return false; }
};

class GameplayUI : public engine::Component {
 public:
  // The template to make indicators from, not an instance in the scene.
  const engine::Template* _policeIndicatorPrefab = nullptr;
  engine::Ref<engine::ui::RectTransform> _policeIndicatorsRoot;
  engine::Ref<engine::Transform> score, time, police;
  engine::Ref<engine::ui::RichText> scoreText, timeText, policeText;
  engine::Ref<engine::ui::CanvasGroup> description;

  void Initialize(const PoliceChasePoliceSpawnerConfig& policeSpawnConfig);
  void UpdateScore(int value);
  void UpdateTime(const std::string& value);
  void UpdatePoliceCounter(int value);
  // Takes the same list type that the spawner's ActiveCars returns. An entry is a Ref and can be
  // null once its car has been destroyed.
  void UpdatePoliceIndicators(const std::vector<engine::Ref<PoliceChaseInterceptorController>>& cars);
  void SetPoliceCounterState(bool state);
  void ShowDescriptionText();
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Task<> DescriptionRoutine();
  std::vector<engine::Ref<ProgressBar>> _policeCarsIndicators;
  // Held by value, so a later change to the spawner's current rules does not show here until it is
  // assigned again.
  PoliceChasePoliceSpawnerConfig _policeSpawnConfig;
};

class GameoverPoliceChaseUI : public engine::Component {
 public:
  static constexpr int bonusMultiplier = 2;
  static constexpr int bonusMoney = 3500;

  engine::Event<> HideAllPanels;
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  // Per racer kind: the win and lose views and the racer's car picture.
  std::shared_ptr<FinalPanelSettingsData> finalPanelSettingsData;
  engine::Ref<engine::ui::CanvasGroup> winCanvasGroup;
  engine::Ref<engine::ui::RichText> timeTextValue, scoreInGameTextValue, bonusTextValue, scoreTextValue;
  engine::Ref<engine::ui::Image> winOpponent;  // the caught racer's car
  engine::Ref<engine::Transform> winPanelPlace;
  engine::Ref<engine::ui::CanvasGroup> looseCanvasGroup;
  engine::Ref<engine::Transform> loosePanelPlace;
  engine::Ref<engine::ui::Button> mainMenu, doubleCointButton, restart;
  bool isActive = false;
  bool isWin = false;
  int yourMoney = 0;
  // A copy of the entry rather than a pointer into finalPanelSettingsData; editing it leaves the
  // shared data as it was.
  FinalPanelSettings currentData;  // the run's racer kind's entry

  void InitWinPanel(BotType bossType, const PatrolScore& score);
  void InitLoosePanel(BotType bossType, const PatrolScore& score);
  void OnMainMenu();
  void ShowReward();
  void OnDoubleCoin();
  void OnRestart();
  // The panel is open and its buttons take taps.
  bool ButtonsLive() const;

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void SaveReward(int amount);
  void Open();
  FinalPanelSettings PanelSettings(BotType bossType) const;
  // Listener ids are plain handles: dropping them from the vector does not take a listener off its
  // button, so each has to be removed through the event that issued it.
  std::vector<engine::ui::PersistentEvent<>::ListenerId> _listeners;
};

// The loaded elements travel together as non-owning Refs. A default-built bundle holds empty ones,
// so a reader has to allow for null in each field.
struct PoliceChaseUIData {
  engine::Ref<ProgressBar> progressBar;
  engine::Ref<GameplayUI> gameplayUI;
  engine::Ref<GameoverPoliceChaseUI> gameOverUI;
  engine::Ref<PoliceChaseTargetIndicatorUI> uiDistanceIndicator;
  engine::Ref<ProgressBar> looseTimer;
};

class PoliceSpawnUIController : public engine::Component {
 public:
  // The compiler cannot check these paths against the assets; moving or renaming a template means
  // changing its string here too.
  static constexpr const char* _progressBarPath = "Prefabs/PoliceChase/UI/ProgressBar";
  static constexpr const char* _gameOverPanelPath = "Prefabs/PoliceChase/UI/GameoverUI";
  static constexpr const char* _gameplayPanelPath = "Prefabs/PoliceChase/UI/GameplayUI";
  static constexpr const char* _distanceIndicatorPath = "Prefabs/PoliceChase/UI/DistanceIndicator";
  static constexpr const char* _looseTimerPath = "Prefabs/PoliceChase/UI/LooseTimer";

  // The callback is taken by value so that it can outlive the caller's statement while loading
  // goes on. The root is a bare pointer and has to stay alive for as long.
  engine::Task<> LoadUIAsync(engine::Transform* root, std::function<void(PoliceChaseUIData)> onComplete);
  // Declared without a body, so each T used needs the definition in view or an explicit
  // instantiation to link.
  template <class T>
  T* LoadPrefab(const char* path, engine::Transform* parent);
  bool WantsFrameCallbacks() const override { return false; }
};

class PoliceChaseModeUI : public engine::Component {
 public:
  engine::Event<> OnInitialized;
  engine::Ref<engine::ui::RectTransform> _uiRoot;
  engine::Ref<PoliceSpawnUIController> _uiSpawnController;

  void Activate(PoliceChaseModeController* controller);
  void Initialize(const PoliceChaseUIData& data);
  void ShowLooseTimer();
  void HideLooseTimer();
  void UpdateLooseTimer(float progress);
  void HideAllPanels();
  void HideUI();
  void ShowGameOver();
  void ShowWinPanel();
  bool IsInitialized() const { return _isInitialized; }
  // Null while the bundle is still empty, as it is before loading ends; the same holds for
  // CatchBar.
  GameoverPoliceChaseUI* GameOver() const { return _data.gameOverUI.Get(); }
  ProgressBar* CatchBar() const { return _data.progressBar.Get(); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void UpdateTimer();
  void UpdateCatchBar();
  void UpdatePointer();
  void UpdatePoliceCounter();

  engine::Ref<PoliceChaseModeController> _controller;
  engine::Ref<PoliceChasePoliceSpawner> _policeSpawner;
  PoliceChaseUIData _data;
  // Frame callbacks are on from the start while the panels arrive later, so this flag tells the
  // two phases apart.
  bool _isInitialized = false;
  std::vector<engine::Subscription> _subscriptions;
};

}  // namespace tarn
