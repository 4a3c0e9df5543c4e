#pragma once

#include "game/core/IService.h"

namespace tarn {

// The player's energy, spent by the modes that cost some.
class EnergyService : public IService {
  TARN_SERVICE_TYPE(EnergyService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // Every focus change of the application, as the start-up forwards it.
  virtual void OnApplicationFocusChanged(bool hasFocus);

  DebugLogger Logger = IService::Create<EnergyService>();
};

}  // namespace tarn
