/*
 * Gives the start-up order a service with its own logger and three empty life-cycle overrides.
 */
#pragma once

#include "game/core/IService.h"

namespace tarn {

class SevenDayPopUpService : public IService {
  TARN_SERVICE_TYPE(SevenDayPopUpService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<SevenDayPopUpService>();
};

}  // namespace tarn
