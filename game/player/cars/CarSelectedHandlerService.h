#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/base/IService.h"
#include "game/player/cars/CarInfoSO.h"

namespace tarn {

// The selected car, kept in "SelectedCar", and a temporary selection that is never
// stored (a rewarded car tried for one race).
class CarSelectedHandlerService : public IService {
  TARN_SERVICE_TYPE(CarSelectedHandlerService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // Nothing until something selects a car on a first run.
  const std::optional<std::string>& SelectedCarKey() const { return _selectedCarKey; }
  // An empty key changes nothing; the stored key is written only when it differs.
  void SelectCar(std::string_view key);
  void SelectCar(const ScriptableIDPtr& id);
  void SelectLastCar();
  void SelectRewardedCar(std::string_view key);
  void ResetRewardedSelectedCar();
  bool CheckSelectedCar(std::string_view carName) const;
  void ReloadFromPrefs();

  DebugLogger Logger = IService::Create<CarSelectedHandlerService>();
  // The key selected before a temporary selection; empty when there is none.
  std::string RewardedCar;

 private:
  void ReadStored();
  std::optional<std::string> _selectedCarKey;
};

}  // namespace tarn
