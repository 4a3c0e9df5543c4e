#pragma once

#include <memory>

#include "game/core/IService.h"

namespace tarn {

// Where the player stands in the career: the 0-based level and the stage within it.
struct CareerProgressModel {
  int CurrentLevel = 0;
  int CurrentStage = 0;
};

class CareerManagerService : public IService {
  TARN_SERVICE_TYPE(CareerManagerService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // None until the career save has been loaded.
  std::shared_ptr<CareerProgressModel> ProgressModel;

  DebugLogger Logger = IService::Create<CareerManagerService>();
};

}  // namespace tarn
