#pragma once

#include "game/core/IService.h"

namespace tarn {

class StellanCloudSaveService : public IService {
  TARN_SERVICE_TYPE(StellanCloudSaveService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<StellanCloudSaveService>();
};

}  // namespace tarn
