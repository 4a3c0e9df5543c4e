#pragma once

#include <memory>

#include "engine/core/DateTime.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/energy/IModeEnergySettings.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn::test {

// The energy service as the menu has it once the remote config is in: `units` stored,
// the last restore at `lastRestore`, and a career run costing one unit.
struct CareerEnergy {
  void Stock(int units, const engine::DateTime& lastRestore) {
    engine::PlayerPrefs::SetInt("CurrentEnergy", units);
    engine::PlayerPrefs::SetString("LastRestoreTime", EnergyService::FormatRestoreTime(lastRestore));
    remote = std::make_unique<RemoteConfigService>();
    ServiceLocator::Register<RemoteConfigService>(remote.get());
    ServiceLocator::Register<EnergyService>(&energy);
    RemoteConfigService::OnComplete().Invoke();
    energy.RegisterModeSettings(ModeType::Career, std::make_shared<BaseModeEnergySettings>(1));
  }
  void Dispose() {
    energy.Dispose();
    if (remote) remote->Dispose();
  }

  std::unique_ptr<RemoteConfigService> remote;
  EnergyService energy;
};

}  // namespace tarn::test
