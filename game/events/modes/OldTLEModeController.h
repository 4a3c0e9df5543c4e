#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "game/events/TLEModeController.h"
#include "game/events/room/EventDataSettings.h"

namespace tarn {

class EventGameOverPanelController;
class EventTimer;
class EventtemsCollectorManager;
class RoadPathLinker;

// The quest the event room plays.
class OldTLEModeConfig {
 public:
  explicit OldTLEModeConfig(int id) : questID(id) {}
  int questID = 0;
};

// The quest-style event room, run while the weekly events are off: a timed drive in the
// quest's car whose pick-ups count towards the seasonal quests.
class OldTLEModeController : public TLEModeBase {
 public:
  std::shared_ptr<EventDataSettings> _eventDataSettings;
  engine::Ref<engine::GameObject> _uiRoot;
  engine::Ref<EventTimer> _timer;
  engine::Ref<EventGameOverPanelController> _gameoverPanelController;
  engine::Ref<EventtemsCollectorManager> _collectItemsViewer;

  void OnPlayerCrashed() override;
  void OnPlayerExit() override;
  void OnActivated() override;
  void OnDeactivated() override;

  void Initialize(const OldTLEModeConfig* config);
  // Sends the run's items to the quests a second time.
  void DoubleResult();
  void OnTimeEnd();
  void OnRoadReset(const glm::vec3& offset);

  int QuestID() const { return _questID; }
  bool HasSettings() const { return _eventSettings.has_value(); }
  int CollectCount() const { return _collectCount; }
  bool IsEnded() const { return _ended; }
  bool CarWasOwned() const { return _isCarWasUnlocked; }

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void EndGameplay();
  void ShowFinalPanel();
  void TrySelectEventCar();
  engine::Task<> SetUp();
  engine::Task<> ShowLatePanel();
  std::vector<RoadPathLinker*> Roads() const;

  std::optional<EventGameSettings> _eventSettings;
  int _questID = -1;
  int _collectCount = 0;
  bool _isCarWasUnlocked = false;
  bool _ended = false;
  bool _panelStarted = false;  // the result panel is being made or made
  bool _panelReady = false;
  engine::Subscription _timeEnd, _roadReset;
};

}  // namespace tarn
