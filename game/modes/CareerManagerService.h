#pragma once

#include "game/core/IService.h"

namespace tarn {

class CareerManagerService : public IService {
  TARN_SERVICE_TYPE(CareerManagerService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<CareerManagerService>();
};

}  // namespace tarn
