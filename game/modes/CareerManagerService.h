#pragma once

#include <memory>

#include "game/core/IService.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/remote/AnalyticsEnums.h"

namespace tarn {

// Where the player stands in the career: the 0-based level and the stage within it.
// A stand-in until the career's progress arrives: four stages a level, nothing saved.
class CareerProgressModel {
 public:
  static constexpr int StagesPerLevel = 4;
  CareerProgressModel() = default;
  CareerProgressModel(int level, int stage) : _level(level), _stage(stage) {}
  int CurrentLevel() const { return _level; }
  int CurrentStage() const { return _stage; }
  void CompleteStage() {
    if (++_stage < StagesPerLevel) return;
    _stage = 0;
    ++_level;
  }
  bool isComplete = false;  // the whole career is completed

 private:
  int _level = 0;
  int _stage = 0;
};

class CareerManagerService : public IService {
  TARN_SERVICE_TYPE(CareerManagerService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // None until the career save has been loaded.
  std::shared_ptr<CareerProgressModel> ProgressModel;
  std::shared_ptr<tarn::CareerBotSettingsData> careerBotSettingsData;
  // The bot list of the career; never null (an empty list without the scene's asset).
  const std::shared_ptr<tarn::CareerBotSettingsData>& CareerBotSettingsData() const {
    return careerBotSettingsData;
  }
  CareerManagerService() : careerBotSettingsData(std::make_shared<tarn::CareerBotSettingsData>()) {}

  DebugLogger Logger = IService::Create<CareerManagerService>();
};

}  // namespace tarn
