#pragma once

#include "game/core/IService.h"

namespace tarn {

class RateUsViewService : public IService {
  TARN_SERVICE_TYPE(RateUsViewService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<RateUsViewService>();
};

}  // namespace tarn
