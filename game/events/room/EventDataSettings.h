#pragma once

// What each event quest's room needs: its items, time, music and the resource paths
// of its HUD pieces. One record per quest id, authored in assets/.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/json/JsonUtility.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn {

struct EventGameSettings {
  int QuestID = 0;
  tarn::QuestType QuestType = tarn::QuestType::None;  // the road objects to hide
  tarn::BonusType BonusType = tarn::BonusType::None;  // the kind of the room's items
  engine::AudioClipPtr BackgroundClip;                // optional; the authored rooms have none
  float TimeInRace = 0.0f;                            // s
  std::vector<ItemSpawnData> PickUpItemsData;
  std::vector<std::string> InteractiveObjectsPath;
  std::string EventGameOverVariantPath;
  std::string TimerViewerPath;
  std::string EventItemCollectViewerPath;
  std::string CollectItemKey;  // translation key of the counter's item name
  std::string CarKey;          // the quest's special car
  TARN_FIELDS(QuestID, QuestType, BonusType, TimeInRace, PickUpItemsData, InteractiveObjectsPath,
              EventGameOverVariantPath, TimerViewerPath, EventItemCollectViewerPath, CollectItemKey, CarKey)
};

class EventDataSettings {
 public:
  static constexpr std::string_view ResourcePath = "Data/EventDataSettings";

  std::vector<EventGameSettings> _eventGameSettings;
  TARN_FIELDS(_eventGameSettings)

  // The first record of that quest, or null.
  const EventGameSettings* GetSettingsByEventType(int questID) const;

  // The authored asset (shared), or null when it is missing.
  static std::shared_ptr<EventDataSettings> Load(std::string_view path = ResourcePath);
};

}  // namespace tarn
