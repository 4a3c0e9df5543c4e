#pragma once

// The events' configuration asset "Data/TLEConfigs": the mode configuration and the
// map of each event, and the pictures of the event screens.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "game/base/TraceData.h"
#include "game/events/TleRecords.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/player/ScriptableID.h"
#include "game/player/rewards/Rewards.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn {

class ITLEModeConfig {
 public:
  virtual ~ITLEModeConfig() = default;
  virtual std::string_view TypeName() const = 0;
};

class TLEModeConfig : public ITLEModeConfig {};

// The race event's configuration: its templates, bot table, tiers and checkpoints.
class RaceTLEConfig : public TLEModeConfig {
 public:
  std::string_view TypeName() const override { return "RaceTLEConfig"; }

  std::vector<RaceTLE::BotSettings> _availableDifficulties;  // when the remote section is missing
  std::vector<StageSettings> _defaultDifficultyTiers;        // when the event brings none
  std::string _checkpointPrefabPath;
  std::string _gameplayUIPrefabPath;
  std::string _finishPanelPrefabPath;
  std::vector<std::string> _availableOpponentPrefabs;
  std::string _backgroundClipPath;
  float _backgroundClipVolume = 0.4F;
  std::vector<BotType> _opponentMarkersData;        // the racers' characters; icons from the career's table
  std::vector<float> _checkpointSpawnOffset{0, 0};  // m: x, y of every checkpoint
  std::vector<float> _checkpointScale{1, 1, 1};     // only x and y are applied
  TARN_FIELDS(_availableDifficulties, _defaultDifficultyTiers, _checkpointPrefabPath, _gameplayUIPrefabPath,
              _finishPanelPrefabPath, _availableOpponentPrefabs, _backgroundClipPath, _backgroundClipVolume,
              _opponentMarkersData, _checkpointSpawnOffset, _checkpointScale)

  // Keys the bot table by difficulty; a later entry replaces an earlier one.
  void Initialize();
  const std::map<Difficulty, RaceTLE::BotSettings>& AvailableDifficulties() const { return _byDifficulty; }

 private:
  std::map<Difficulty, RaceTLE::BotSettings> _byDifficulty;
};

// The collection event's configuration: its car, templates, road objects and items.
class CollectTLEConfig : public TLEModeConfig {
 public:
  std::string_view TypeName() const override { return "CollectTLEConfig"; }

  ScriptableID customCarId;  // the event car; an empty id drives the selected car
  std::string backgroundClip;
  std::string finalPanelPrefabPath;
  std::string timerPrefabPath;
  std::string collectedItemsCounterPrefabPath;
  QuestType questTypeForSceneObjects = QuestType::None;  // which road objects the run shows
  std::vector<ItemSpawnData> availableItems;             // handed to every road piece's spawner
  std::vector<std::string> customSceneObjects;           // added to every road piece
  std::string targetItemLocalizationKey;                 // the counter's item name
  TARN_FIELDS(customCarId, backgroundClip, finalPanelPrefabPath, timerPrefabPath,
              collectedItemsCounterPrefabPath, questTypeForSceneObjects, availableItems, customSceneObjects,
              targetItemLocalizationKey)
};

// One event's mode configuration: its kind ("Race" or "Collect") and that kind's
// configuration.
struct TLEModeConfigByType {
  TLEType type = TLEType::None;
  std::string kind;
  RaceTLEConfig race;
  CollectTLEConfig collect;
  TARN_FIELDS(type, kind, race, collect)

  std::shared_ptr<TLEModeConfig> config;
  void OnAfterDeserialize();
};

struct TLEModeConfigsData {
  std::vector<TLEModeConfigByType> _availableModeConfigs;
  TARN_FIELDS(_availableModeConfigs)

  bool TryGetTLEModeConfig(TLEType type, std::shared_ptr<TLEModeConfig>& config) const;
};

struct TLESceneEntry {
  TLEType Key = TLEType::None;
  TraceName Value = TraceName::None;
  TARN_FIELDS(Key, Value)
};

struct TLESceneByType {
  std::vector<TLESceneEntry> _data;
  TARN_FIELDS(_data)

  // Built from `_data` on the first call (a later pair wins) and never rebuilt.
  bool TryGetTargetTrace(TLEType type, TraceName& trace);

 private:
  std::optional<std::map<TLEType, TraceName>> _values;
};

struct TleRewarItemData {
  RewardType rewardType = RewardType::None;
  std::string RewardImage;  // sprite name
  TARN_FIELDS(rewardType, RewardImage)
};

struct TleBadgeInfo {
  TLEType EventId = TLEType::None;
  std::string BackgroundImage;  // sprite name
  TARN_FIELDS(EventId, BackgroundImage)
};

struct TLEAdditioanalData {
  std::vector<TleRewarItemData> TleRewardItems;
  std::vector<tarn::TleBadgeInfo> TleBadgeInfo;
  TARN_FIELDS(TleRewardItems, TleBadgeInfo)

  // Empty text / an entry of event None when there is no match.
  std::string GetRewardItemImage(RewardType rewardType) const;
  tarn::TleBadgeInfo GetBadgeInfoByID(TLEType id) const;
};

class TLEConfigs {
 public:
  TLEModeConfigsData _modeConfigsData;
  TLEAdditioanalData _additionalData;
  TLESceneByType _tleSceneByType;
  TARN_FIELDS(_modeConfigsData, _additionalData, _tleSceneByType)

  const TLEModeConfigsData& ModeConfigsData() const { return _modeConfigsData; }
  const TLEAdditioanalData& AdditionalData() const { return _additionalData; }
  TLESceneByType& TleSceneByType() { return _tleSceneByType; }
};

}  // namespace tarn
