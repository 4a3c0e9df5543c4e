/*
 * Plugs a type into the IService lifecycle with overrides that do nothing, and carries its own
 * logger.
 */
#pragma once

#include "game/core/IService.h"

namespace tarn {

class ConnectioFailService : public IService {
  TARN_SERVICE_TYPE(ConnectioFailService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<ConnectioFailService>();
};

}  // namespace tarn
