#pragma once

#include <memory>

#include "game/core/IService.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/career/CareerProgressModel.h"
#include "game/modes/career/CareerRewardController.h"
#include "game/remote/AnalyticsEnums.h"

namespace tarn {

class CareerManagerService : public IService {
  TARN_SERVICE_TYPE(CareerManagerService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // Re-reads the career save after a cloud restore, so a stale record in memory is
  // never saved over the restored one. Nothing is held in memory yet.
  void ReloadFromPrefs();

  // None until the career save has been loaded.
  std::shared_ptr<CareerProgressModel> ProgressModel;
  std::shared_ptr<CareerRewardController> RewardController;
  CareerBotSettingsData careerBotSettingsData;

  DebugLogger Logger = IService::Create<CareerManagerService>();
};

}  // namespace tarn
