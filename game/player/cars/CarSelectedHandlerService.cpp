/*
 * Tracks the chosen car in memory and mirrors lasting choices to the preferences. SelectCar
 * changes both, while SelectRewardedCar changes memory alone and remembers the previous key in
 * RewardedCar. ResetRewardedSelectedCar puts that key back.
 */
#include "game/player/cars/CarSelectedHandlerService.h"

#include "engine/prefs/PreferenceStore.h"
#include "game/player/ConstValue.h"
#include "game/player/PrefsWriteRule.h"
#include "game/player/cars/CarsOpenController.h"

namespace tarn {

void CarSelectedHandlerService::Prepare() {
  RewardedCar.clear();
  ReadStored();
}

void CarSelectedHandlerService::Initialize() {}
void CarSelectedHandlerService::Dispose() {}

void CarSelectedHandlerService::ReadStored() {
  if (engine::PlayerPrefs::HasKey(ConstValue::_selectedCar))
    _selectedCarKey = engine::PlayerPrefs::GetString(ConstValue::_selectedCar);
  else
    _selectedCarKey.reset();
}

void CarSelectedHandlerService::SelectCar(std::string_view key) {
  if (key.empty()) return;
  _selectedCarKey = std::string(key);
  PrefsWriteRule::WriteString(ConstValue::_selectedCar, key, {.synchronised = true});
}

void CarSelectedHandlerService::SelectCar(const ScriptableIDPtr& id) {
  if (id) SelectCar(id->ID());
}

void CarSelectedHandlerService::SelectLastCar() {
  CarsOpenController* owned = CarsOpenController::Instance();
  // Without a live controller the default car is selected, whatever the stored list holds.
  SelectCar(owned != nullptr ? owned->GetLastCar() : std::string(CarsOpenController::DefaultCar));
}

void CarSelectedHandlerService::SelectRewardedCar(std::string_view key) {
  // With "Rio" selected, trying another car stores "Rio" here, and the reset brings it back. A
  // second trial before the reset would replace the remembered key with the first trial's car.
  RewardedCar = _selectedCarKey.value_or("");
  _selectedCarKey = std::string(key);
}

void CarSelectedHandlerService::ResetRewardedSelectedCar() {
  _selectedCarKey = RewardedCar;
  RewardedCar.clear();
}

bool CarSelectedHandlerService::CheckSelectedCar(std::string_view carName) const {
  return _selectedCarKey.has_value() && *_selectedCarKey == carName;
}

// Replaces a temporary selection with the stored one, but leaves RewardedCar as it is.
void CarSelectedHandlerService::ReloadFromPrefs() { ReadStored(); }

}  // namespace tarn
