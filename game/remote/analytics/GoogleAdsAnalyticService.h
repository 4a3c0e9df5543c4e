#pragma once

#include "game/base/IService.h"

namespace tarn {

class GoogleAdsAnalyticService : public IService {
  TARN_SERVICE_TYPE(GoogleAdsAnalyticService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<GoogleAdsAnalyticService>();
};

}  // namespace tarn
