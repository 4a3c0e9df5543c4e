/*
 * Gives the service framework a concrete IService type with a logger member; its lifecycle
 * overrides have empty bodies.
 */
#pragma once

#include "game/core/IService.h"

namespace tarn {

class AdditionalParamsService : public IService {
  TARN_SERVICE_TYPE(AdditionalParamsService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<AdditionalParamsService>();
};

}  // namespace tarn
