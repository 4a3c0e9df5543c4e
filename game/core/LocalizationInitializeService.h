/*
 * Defines a service that answers the IService lifecycle calls with empty bodies and holds a logger
 * made for its type.
 */
#pragma once

#include "game/core/IService.h"

namespace tarn {

class LocalizationInitializeService : public IService {
  TARN_SERVICE_TYPE(LocalizationInitializeService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<LocalizationInitializeService>();
};

}  // namespace tarn
