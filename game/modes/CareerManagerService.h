#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/IService.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/career/CareerProgressModel.h"
#include "game/modes/career/CareerRewardController.h"
#include "game/remote/sections/CareerSections.h"

namespace tarn {

// The player's place on the career ladder for the whole run. Idle until remote
// configuration completes; then it loads "CareerSaveData", builds the ladder from the
// reward table, applies the remote boss settings to the bot list, registers the
// career's energy cost and writes the record back after every change.
class CareerManagerService : public IService {
  TARN_SERVICE_TYPE(CareerManagerService)

 public:
  static constexpr std::string_view SaveKey = "CareerSaveData";
  // Where a stored record that cannot be read is kept before anything overwrites it;
  // not synchronised, so a bad text never spreads to other devices.
  static constexpr std::string_view BackupKey = "CareerSaveDataBackup";

  CareerManagerService();
  ~CareerManagerService() override;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // After a cloud restore rewrote the store: the stored record replaces the running
  // position in the same model (subscribers stay), the ladder and the career locks are
  // rebuilt and the bot list follows; nothing is written and no money is paid.
  void ReloadFromPrefs();

  // The remote energy settings of the career are present and enabled.
  bool IsEnergyEnabled() const { return EnergyParameters.has_value() && EnergyParameters->IsEnabled; }
  // An energy service is registered and counts the career among its active modes.
  bool IsEnergyActive() const;
  // The bot list of the career; never null (an empty list without the scene's asset).
  const std::shared_ptr<tarn::CareerBotSettingsData>& CareerBotSettingsData() const {
    return careerBotSettingsData;
  }

  // None until the service has initialised after remote configuration.
  std::shared_ptr<CareerProgressModel> ProgressModel;
  std::shared_ptr<CareerRewardController> RewardController;
  std::optional<CareerEnergyParameters> EnergyParameters;
  std::shared_ptr<tarn::CareerBotSettingsData> careerBotSettingsData;

  DebugLogger Logger = IService::Create<CareerManagerService>();

 private:
  void Init();
  CareerSaveData LoadCareerData();
  // The record's place moved onto the ladder: a level past the last reads as the career
  // complete, a stage past its level's last as that last stage; `say`: one warning
  // naming the record.
  CareerSaveData WithinContent(CareerSaveData record, std::string_view text, bool say) const;
  std::vector<CareerLevelData> LoadLevelsConfig(const CareerSaveData& saveData) const;
  void SetCareerBotSettings();
  void RegisterEnergy();
  void SaveCareerData();
  void OnStageCompleted(const CareerLevelData& level, int stage);
  // The bot list follows the record's place, so the next race's bot, map and distance do.
  void SyncBotSettings();

  engine::Subscription _remoteComplete;
  engine::Subscription _stageCompleted;
  engine::Subscription _save;
  engine::Subscription _careerCompleted;
  // Set while the stored record is being taken in, so nothing writes meanwhile.
  bool _reloading = false;
};

}  // namespace tarn
