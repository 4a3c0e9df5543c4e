/*
 * Declares the currency service's three lifecycle steps and a logger created for its own type.
 */
#pragma once

#include "game/core/IService.h"

namespace tarn {

class CurrencyService : public IService {
  TARN_SERVICE_TYPE(CurrencyService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<CurrencyService>();
};

}  // namespace tarn
