#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "game/events/TLEModeController.h"
#include "game/events/TleConfigs.h"

namespace tarn::engine::ui {
class RichText;
}

namespace tarn {

class CollectionTLESettings;
class EventItemSpawner;
class EventTimer;
class EventtemsCollectorManager;
class FinishPanel;
class RoadPathLinker;

// The final panel of a collection run: the item count and the points per item over
// the shared result panel.
class CollectionTLEFinalPanel : public engine::Component {
 public:
  engine::Ref<FinishPanel> _mainPanel;
  engine::Color _itemsCountColor{1, 1, 1, 1};
  engine::Color _pointsPerItemColor{1, 1, 1, 1};
  engine::Ref<engine::ui::RichText> _collectedItemsCount;
  engine::Ref<engine::ui::RichText> _scorePerItemText;

  void Show(TLEType eventId, int initialScore, int collectedItems, int scorePerItem);
  void Hide();
  void OnContinue();
  void OnMainMenu();
  // -1 until the panel is shown.
  int CollectedItems() const { return _collectedItems; }
  FinishPanel* MainPanel() const;

  bool WantsFrameCallbacks() const override { return false; }

 private:
  int _collectedItems = -1;
};

// The collection mode's interface: the item counter, the timer and the final panel.
class CollectionTLEUIController : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _uiRoot;
  engine::Ref<EventtemsCollectorManager> _collectItemsViewer;
  engine::Ref<EventTimer> _timer;
  engine::Ref<engine::GameObject> _finalPanelRoot;

  void Initialize(std::shared_ptr<CollectTLEConfig> config);
  // The counter over the spawners, the run's countdown, then the final panel.
  engine::Task<> SpawnAndInitializeRoutine(float gameDuration, std::vector<EventItemSpawner*> itemSpawners);
  // The panel of the configuration, created on the first call.
  CollectionTLEFinalPanel* EnsureFinalPanel();

  EventTimer* Timer() const;
  bool HasConfig() const { return _config != nullptr; }
  CollectionTLEFinalPanel* FinalPanel() const { return _finalPanel.Get(); }

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  std::shared_ptr<CollectTLEConfig> _config;
  engine::Ref<CollectionTLEFinalPanel> _finalPanel;
};

// The collection event: a timed drive whose road pieces deal items; each item picked
// up is worth the event's points per item. Points are committed at the run's end and,
// while it runs, whenever the game is paused, loses focus or quits.
class CollectionTLEModeController : public TLEModeBase {
 public:
  static constexpr float MIN_TIME = 10;            // s, the shortest run
  static constexpr int MIN_TRAFFIC_DISTANCE = 10;  // m, the smallest traffic spacing

  engine::Ref<CollectionTLEUIController> _uiController;

  void OnPlayerCrashed() override;
  void OnPlayerExit() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void Prepare() override;
  bool ValidateConfig(const ITLEModeConfig* config) override;
  bool ValidateData(ITLE* data) override;

  int ScorePerItem() const;
  int GetCollectedItems() const;
  bool CommitCollectedItems(int collected);
  void CommitRunProgress();
  void EndGameplay();
  void ShowFinalPanel();
  void TrySelectSpecialCar();
  void ResetItems();
  void OnRoadReset(const glm::vec3& offset);
  void OnTimeEnd();

  int CommittedItems() const { return _committedItems; }
  bool IsRunFinished() const { return _isRunFinished; }
  const CollectionTLESettings* Settings() const { return _settings; }

  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationQuit() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Task<> Spawn();
  std::vector<RoadPathLinker*> Roads() const;

  CollectTLEConfig* _config = nullptr;
  std::shared_ptr<ITleSettings> _settingsHolder;
  CollectionTLESettings* _settings = nullptr;
  bool _isCarWasUnlocked = false;
  int _committedItems = 0;
  bool _isRunFinished = false;
  engine::Subscription _timeEnd, _roadReset;
};

}  // namespace tarn
