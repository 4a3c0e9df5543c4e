#pragma once

#include <memory>

#include "game/core/IService.h"
#include "game/remote/AnalyticsEnums.h"

namespace tarn {

// Where the player stands in the career: the 0-based level and the stage within it.
struct CareerProgressModel {
  int CurrentLevel = 0;
  int CurrentStage = 0;
  bool isComplete = false;  // the whole career is completed
};

// The bot configuration of the career's stages.
struct CareerBotSettingsData {
  // The map of the current stage: none until the career arrives.
  TraceName GetCurrentTrace() const { return TraceName::None; }
};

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
  CareerBotSettingsData careerBotSettingsData;

  DebugLogger Logger = IService::Create<CareerManagerService>();
};

}  // namespace tarn
