/*
 * Declares an IService whose three lifecycle overrides have empty bodies, so calling them changes
 * no state.
 */
#pragma once

#include "game/core/IService.h"

namespace tarn {

class AdsManagerService : public IService {
  TARN_SERVICE_TYPE(AdsManagerService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<AdsManagerService>();
};

}  // namespace tarn
