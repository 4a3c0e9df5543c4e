/*
 * Keeps the career's progress: it loads the saved place, builds the levels with their rewards,
 * applies remote settings to the bots and writes the place back. Prepare must run first, since its
 * subscription starts Init when the remote config completes. From then on ProgressModel holds the
 * running place, and its events drive rewards and saving. Saving first compares with the stored
 * record and reloads when that one is further. After a load, save or reload the current level and
 * stage are copied into the bot settings.
 */
#include "game/modes/CareerManagerService.h"

#include <algorithm>
#include <exception>
#include <string>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceResources.h"
#include "game/player/PrefsWriteRule.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/energy/IModeEnergySettings.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn {

CareerManagerService::CareerManagerService()
    : careerBotSettingsData(std::make_shared<tarn::CareerBotSettingsData>()) {}

CareerManagerService::~CareerManagerService() = default;

void CareerManagerService::Prepare() {
  // Without authored settings in the resources the empty ones from the constructor stay, so the
  // pointer can be used either way.
  const ServiceResources* resources = ServiceResources::Instance();
  if (resources != nullptr && resources->CareerBotSettingsData)
    careerBotSettingsData = resources->CareerBotSettingsData;
  _remoteComplete = RemoteConfigService::OnComplete().Subscribe([this] { Init(); });
}

// Nothing can be built yet: the work waits for the remote config and is done in Init.
void CareerManagerService::Initialize() {}

// The handlers capture this, so they must be dropped before the service goes. The model itself is
// kept.
void CareerManagerService::Dispose() {
  _save.Reset();
  _careerCompleted.Reset();
  _stageCompleted.Reset();
  _remoteComplete.Reset();
}

bool CareerManagerService::IsEnergyActive() const {
  const EnergyService* energy = ServiceContext::EnergyService();
  return energy != nullptr && energy->IsEnabledInMode(ModeType::Career);
}

void CareerManagerService::Init() {
  // A later OnComplete changes nothing: the career is built once.
  if (ProgressModel) return;
  if (careerBotSettingsData->botDataConfigs().empty())
    Logger.Error("No career bot settings in the service resources: the career has no bots or maps");
  careerBotSettingsData->Initialize();
  // Needed before LoadCareerData: WithinContent measures the record against the reward table and
  // returns it unchecked while there is no controller.
  RewardController = std::make_shared<CareerRewardController>();
  RewardController->Initialize();
  const CareerSaveData saveData = LoadCareerData();
  SetCareerBotSettings();
  std::vector<CareerLevelData> levels = LoadLevelsConfig(saveData);
  RewardController->CheckStageRewards(levels);
  ProgressModel = std::make_shared<CareerProgressModel>(saveData, std::move(levels));
  SyncBotSettings();
  // Subscribed before CompleteCareerCheck, so whatever that check raises is handled.
  _stageCompleted = ProgressModel->OnStageCompleted.Subscribe(
      [this](const CareerLevelData& level, int stage) { OnStageCompleted(level, stage); });
  _save = ProgressModel->OnSave.Subscribe([this] { SaveCareerData(); });
  _careerCompleted = ProgressModel->OnCareerCompleted.Subscribe([this] { SaveCareerData(); });
  // A finished career is written back at once.
  ProgressModel->CompleteCareerCheck();
  RegisterEnergy();
}

CareerSaveData CareerManagerService::LoadCareerData() {
  if (!engine::PlayerPrefs::HasKey(SaveKey)) return CareerSaveData{};
  // Read as a raw value, because the key may hold a number instead of text, and the backup keeps
  // the type it finds.
  const std::optional<engine::PreferenceStore::Value> value =
      engine::Application::Require().prefs().Get(SaveKey);
  const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
  if (text != nullptr) {
    if (std::optional<CareerSaveData> stored = CareerSaveData::Parse(*text))
      return WithinContent(*stored, *text, true);
  }
  // Kept aside, as it was stored, before the first win overwrites it.
  std::string shown;
  if (text != nullptr) {
    shown = *text;
    PrefsWriteRule::WriteString(BackupKey, *text, {.synchronised = false});
  } else if (const int* number = value ? std::get_if<int>(&*value) : nullptr) {
    shown = "the number " + std::to_string(*number);
    PrefsWriteRule::WriteInt(BackupKey, *number, {.synchronised = false});
  } else if (const float* real = value ? std::get_if<float>(&*value) : nullptr) {
    shown = "the number " + engine::FormatString("{0}", *real);
    engine::PlayerPrefs::SetFloat(BackupKey, *real);
    engine::PlayerPrefs::Save();
  }
  Logger.Error("CareerSaveData is unreadable (" + shown + "), kept under " + std::string(BackupKey) +
               "; the career starts at level 0, stage 0");
  return CareerSaveData{};
}

// Brings a record onto the present ladder. With 10 levels, 12/3 becomes 10/0, which means
// complete; if level 4 has 5 stages, 4/7 becomes 4/4. SaveCareerData passes say as false, since it
// merely compares and would otherwise repeat the warning with each save.
CareerSaveData CareerManagerService::WithinContent(CareerSaveData record, std::string_view text,
                                                   bool say) const {
  if (!RewardController) return record;
  const auto& table = RewardController->RewardsData().AvailableRewards();
  const int levels = static_cast<int>(table.size());
  CareerSaveData placed = record;
  if (placed.currentLevel >= levels) {
    // Past the last level: the career is complete.
    placed.currentLevel = levels;
    placed.currentStage = 0;
  } else {
    const auto& level = table[static_cast<std::size_t>(placed.currentLevel)];
    const int stages = level ? static_cast<int>(level->stageRewards.size()) : 0;
    // A missing or empty level gives 0 stages, and the inner max keeps the result at 0 instead of
    // -1.
    placed.currentStage = std::min(placed.currentStage, std::max(0, stages - 1));
  }
  if (say && (placed.currentLevel != record.currentLevel || placed.currentStage != record.currentStage))
    Logger.Warning(
        engine::FormatString("CareerSaveData {0} lies past the career: read as level {1}, stage {2}",
                             std::string(text), placed.currentLevel, placed.currentStage));
  return placed;
}

// Derives lock and completion from the saved place alone. With 2/1, levels 0 and 1 are complete,
// level 2 has stage 0 complete, and level 3 onward is locked; a finished career locks none.
std::vector<CareerLevelData> CareerManagerService::LoadLevelsConfig(const CareerSaveData& saveData) const {
  std::vector<CareerLevelData> levels;
  if (!RewardController) return levels;
  const auto& table = RewardController->RewardsData().AvailableRewards();
  levels.reserve(table.size());
  for (std::size_t l = 0; l < table.size(); ++l) {
    const int level = static_cast<int>(l);
    CareerLevelData data;
    data.LevelIndex = level;
    data.IsLocked = level > saveData.currentLevel;
    // A null entry still yields a level, without stages, so positions in the list stay equal to
    // LevelIndex.
    if (table[l]) {
      const auto& stages = table[l]->stageRewards;
      for (std::size_t s = 0; s < stages.size(); ++s) {
        const int stage = static_cast<int>(s);
        CareerStageData stageData;
        stageData.StageIndex = stage;
        stageData.RewardsInfo = stages[s];
        stageData.IsCompleted = level < saveData.currentLevel ||
                                (level == saveData.currentLevel && stage < saveData.currentStage);
        data.CareerStageDatas.push_back(std::move(stageData));
      }
    }
    levels.push_back(std::move(data));
  }
  return levels;
}

void CareerManagerService::SetCareerBotSettings() {
  CareerBossesSettings* bosses = nullptr;
  if (!ServiceContext::TryGetRemoteConfig(bosses) || bosses == nullptr || !bosses->Levels.has_value()) {
    engine::Debug::LogError("Remote config CareerBossesSettings not valid");
    return;
  }
  std::vector<tarn::Levels> remote = *bosses->Levels;
  // One running index spans both lists: with 20 entries in Levels, the first of SecondLevels
  // belongs to bot config 20.
  if (bosses->SecondLevels.has_value())
    remote.insert(remote.end(), bosses->SecondLevels->begin(), bosses->SecondLevels->end());

  std::vector<BotDataConfig>& configs = careerBotSettingsData->botDataConfigs();
  if (remote.size() < configs.size())
    Logger.Error(engine::FormatString(
        "Remote config CareerBossesSettings has {0} levels for {1}: the others keep their authored settings",
        static_cast<int>(remote.size()), static_cast<int>(configs.size())));
  // Surplus remote levels are ignored and missing ones leave the config untouched; the stages
  // follow the same rule.
  const std::size_t count = std::min(remote.size(), configs.size());
  for (std::size_t i = 0; i < count; ++i) {
    const tarn::Levels& level = remote[i];
    std::vector<CareerStage>& stages = configs[i].CareerStages;
    if (level.BotRaceSettings.size() < stages.size())
      Logger.Error(
          engine::FormatString("Remote config CareerBossesSettings level {0} has {1} stages for {2}: the "
                               "others keep their authored "
                               "settings",
                               static_cast<int>(i), static_cast<int>(level.BotRaceSettings.size()),
                               static_cast<int>(stages.size())));
    const std::size_t stageCount = std::min(level.BotRaceSettings.size(), stages.size());
    for (std::size_t j = 0; j < stageCount; ++j) {
      const tarn::BotRaceSettings& race = level.BotRaceSettings[j];
      stages[j] = CareerStage(race.MaxmotorTorque, race.DesiredSpeedKmh, race.StartSpeed);
    }
    // Copied after the loop above, which writes into configs[i] through a reference, so the copy
    // carries the new stages to SetNewData.
    BotDataConfig config = configs[i];
    // An entry without a distance keeps the authored one.
    if (level.FinishDistance > 0) config.Distance = level.FinishDistance;
    careerBotSettingsData->SetNewData(static_cast<int>(i), config);
  }
}

void CareerManagerService::SyncBotSettings() {
  if (!ProgressModel) return;
  careerBotSettingsData->CurrentLevel = ProgressModel->CurrentLevel();
  careerBotSettingsData->CurrentStage = ProgressModel->CurrentStage();
}

void CareerManagerService::RegisterEnergy() {
  CareerEnergyConfig* config = nullptr;
  if (!ServiceContext::TryGetRemoteConfig(config) || config == nullptr) {
    Logger.Error("Remote config CareerEnergyConfig not valid");
    return;
  }
  EnergyParameters = config->careerEnergyConfig_cfg;
  if (!IsEnergyEnabled()) return;
  // A remote cost of 0 or less is raised to 1, so a race costs something whenever energy is on.
  EnergyParameters->EnergyForOneRace = std::max(1, EnergyParameters->EnergyForOneRace);
  EnergyService* energy = ServiceContext::EnergyService();
  if (energy == nullptr) {
    Logger.Error("No energy service: career races cost no energy");
    return;
  }
  energy->RegisterModeSettings(ModeType::Career,
                               std::make_shared<BaseModeEnergySettings>(EnergyParameters->EnergyForOneRace));
}

void CareerManagerService::SaveCareerData() {
  // Reload and CompleteCareerCheck may raise the save events while a stored record is being taken
  // over; the flag stops them from starting another save.
  if (_reloading || !ProgressModel) return;
  // A further record restored from the cloud wins over the running one.
  if (engine::PlayerPrefs::HasKey(SaveKey)) {
    const std::string storedText = engine::PlayerPrefs::GetString(SaveKey);
    std::optional<CareerSaveData> stored = CareerSaveData::Parse(storedText);
    // Compared where it lies on the ladder: a place past the content is no further.
    if (stored) stored = WithinContent(*stored, storedText, false);
    // With 10 levels a stored 12/3 is compared as 10/0, the same place as a finished running
    // career, so it does not force a reload.
    if (stored && stored->IsLaterThan(ProgressModel->SaveData)) {
      Logger.Log(engine::FormatString(
          "Stored career record {0}/{1} is further than {2}/{3}: reloaded instead of written",
          stored->currentLevel, stored->currentStage, ProgressModel->CurrentLevel(),
          ProgressModel->CurrentStage()));
      ReloadFromPrefs();
      return;
    }
  }
  // The bots must race at the place that is about to be stored.
  SyncBotSettings();
  const std::string text = engine::JsonUtility::ToJson(ProgressModel->SaveData);
  PrefsWriteRule::WriteString(SaveKey, text, {.synchronised = true, .skipWhenUnchanged = false});
}

void CareerManagerService::ReloadFromPrefs() {
  if (!ProgressModel || !RewardController) return;
  // A missing key leaves this default record, so the career goes back to its start; an unreadable
  // one returns early with the running career untouched.
  CareerSaveData saveData;
  if (engine::PlayerPrefs::HasKey(SaveKey)) {
    const std::string text = engine::PlayerPrefs::GetString(SaveKey);
    const std::optional<CareerSaveData> stored = CareerSaveData::Parse(text);
    if (!stored) {
      Logger.Error("CareerSaveData is unreadable after the restore (" + text + "); the running career stays");
      return;
    }
    saveData = WithinContent(*stored, text, true);
  }
  _reloading = true;
  std::vector<CareerLevelData> levels = LoadLevelsConfig(saveData);
  RewardController->CheckStageRewards(levels);
  ProgressModel->Reload(saveData, std::move(levels));
  SyncBotSettings();
  ProgressModel->CompleteCareerCheck();
  _reloading = false;
}

void CareerManagerService::OnStageCompleted(const CareerLevelData& level, int stage) {
  // A stage outside the level is dropped without a reward; the controller gets the stage's data,
  // not its index.
  if (!RewardController || stage < 0 || stage >= static_cast<int>(level.CareerStageDatas.size())) return;
  RewardController->OnStageCompleted(level.CareerStageDatas[static_cast<std::size_t>(stage)]);
}

}  // namespace tarn
