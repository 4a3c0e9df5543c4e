/*
 * Gives the event room a working countdown, a record of the collected count and a lookup of
 * settings by quest id, without creating any views. The Init routines finish without waiting, so a
 * caller that awaits them goes straight on. Only the timer does work each frame: Init arms it,
 * Update runs it down, and its event marks the end of the time.
 */
#pragma once

// pending: the event room, which brings the timer, the counter, the result panel and the
// room settings; these stand-ins keep their names until then.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/json/Fields.h"
#include "game/events/EventItemSpawner.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn {

class EventTimer : public engine::Component {
 public:
  engine::Event<> OnTimeEnd;
  engine::Task<> Init(float totalTime, std::string path) {
    _timeInGame = totalTime;
    _startTimer = true;
    co_return;
  }
  // Keeps the remaining time and does not raise OnTimeEnd.
  void Stop() { _startTimer = false; }
  float TimeLeft() const { return _timeInGame; }
  void Update() override {
    if (!_startTimer) return;
    _timeInGame -= engine::Time::deltaTime();
    if (_timeInGame > 0) return;
    // Cleared before the event, so the event fires once per Init and a listener that starts the
    // timer again is not overridden.
    _startTimer = false;
    OnTimeEnd.Invoke();
  }
  bool WantsFrameCallbacks() const override { return true; }

 private:
  float _timeInGame = 0;
  bool _startTimer = false;
};

class EventtemsCollectorManager : public engine::Component {
 public:
  engine::Task<> Init(std::vector<EventItemSpawner*> spawners, std::string path, std::string key) {
    co_return;
  }
  bool WantsFrameCallbacks() const override { return false; }
};

class EventGameOverPanelController : public engine::Component {
 public:
  engine::Task<> Init(std::string gameoverVariantPath) { co_return; }
  void CreateGameOverPanel(int collected) {
    // -1 means not shown yet. A run with 0 items is a real result, so it also blocks later calls.
    if (_shown >= 0) return;
    _shown = collected;
  }
  int Shown() const { return _shown; }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  int _shown = -1;
};

struct EventGameSettings {
  int QuestID = 0;
  tarn::QuestType QuestType = tarn::QuestType::None;
  tarn::BonusType BonusType = tarn::BonusType::None;
  std::string BackgroundClip;
  float TimeInRace = 0;  // s
  std::vector<ItemSpawnData> PickUpItemsData;
  std::vector<std::string> InteractiveObjectsPath;
  std::string EventGameOverVariantPath;
  std::string TimerViewerPath;
  std::string EventItemCollectViewerPath;
  std::string CollectItemKey;
  std::string CarKey;
  TARN_FIELDS(QuestID, QuestType, BonusType, BackgroundClip, TimeInRace, PickUpItemsData,
              InteractiveObjectsPath, EventGameOverVariantPath, TimerViewerPath, EventItemCollectViewerPath,
              CollectItemKey, CarKey)
};

class EventDataSettings {
 public:
  std::vector<EventGameSettings> _eventGameSettings;
  TARN_FIELDS(_eventGameSettings)
  const EventGameSettings* GetSettingsByEventType(int questID) const {
    // The first match wins when an id occurs twice. The pointer leads into the vector and is valid
    // only until the list changes.
    for (const EventGameSettings& settings : _eventGameSettings)
      if (settings.QuestID == questID) return &settings;
    return nullptr;
  }
};

}  // namespace tarn
