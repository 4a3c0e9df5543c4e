/*
 * Supplies an IService type that can be created and run through its lifecycle without effect,
 * since its overrides are empty.
 */
#pragma once

#include "game/core/IService.h"

namespace tarn {

class InternetConnectionCheckerService : public IService {
  TARN_SERVICE_TYPE(InternetConnectionCheckerService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<InternetConnectionCheckerService>();
};

}  // namespace tarn
