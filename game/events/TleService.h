#pragma once

#include "game/core/IService.h"

namespace tarn {

class TleService : public IService {
  TARN_SERVICE_TYPE(TleService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<TleService>();
};

}  // namespace tarn
