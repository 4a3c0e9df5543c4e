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

  // None until the career save has been loaded.
  std::shared_ptr<CareerProgressModel> ProgressModel;
  std::shared_ptr<CareerRewardController> RewardController;
  CareerBotSettingsData careerBotSettingsData;

  DebugLogger Logger = IService::Create<CareerManagerService>();
};

}  // namespace tarn
