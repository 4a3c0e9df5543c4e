/*
 * Declares a service whose lifecycle steps are empty; a logger is the one member it adds.
 */
#pragma once

#include "game/core/IService.h"

namespace tarn {

class CarSelectedHandlerService : public IService {
  TARN_SERVICE_TYPE(CarSelectedHandlerService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<CarSelectedHandlerService>();
};

}  // namespace tarn
