/*
 * Owns the list of car keys the player has and keeps it in step with the preferences. While a
 * controller lives, its PlayerCars list is the working copy, and adding or removing a car saves
 * the list and then raises OnListCarsChanged. Where none lives, the static methods read or extend
 * the stored text directly, and the next controller picks that up in Awake. Unreadable text is
 * handled by LoadList, which backs it up, so the static path must leave it untouched.
 */
#include "game/player/cars/CarsOpenController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FindObjects.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/boot/Loading.h"
#include "game/player/ConstValue.h"
#include "game/player/PrefsWriteRule.h"
#include "game/player/cars/CameraSound.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

namespace {

struct CarsOpenControllerStatics {
  engine::Ref<CarsOpenController> instance;
  engine::Event<> onListCarsChanged;
};

CarsOpenControllerStatics& State() { return engine::Statics<CarsOpenControllerStatics>(); }

// The stored list, or nothing when the text has no readable "list" member.
std::optional<std::vector<std::string>> ParseList(const std::string& text) {
  // The false argument turns off exceptions: bad text gives a discarded value, tested on the next
  // line.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  const auto member = parsed.find("list");
  // Text without a list array counts as unreadable, not as a player who owns nothing.
  if (member == parsed.end() || !member->is_array()) return std::nullopt;
  try {
    return engine::JsonUtility::FromJson<StringListWrapper>(text).list;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

engine::Event<>& CarsOpenController::OnListCarsChanged() { return State().onListCarsChanged; }

CarsOpenController* CarsOpenController::Instance() {
  CarsOpenControllerStatics& state = State();
  // Asked in play too, where the garage's controller is absent: the search allocates nothing.
  if (!state.instance) state.instance = engine::FirstObjectOfType<CarsOpenController>();
  return state.instance.Get();
}

bool CarsOpenController::IsCarOwned(std::string_view carKey) {
  // A live controller's list decides alone, even for the default car. The shortcut on the next
  // line applies where no controller lives.
  if (const CarsOpenController* live = Instance()) return live->IsCarContains(carKey);
  if (carKey == DefaultCar) return true;
  const std::string_view key = ConstValue::_buyCarData;
  if (!engine::PlayerPrefs::HasKey(key)) return false;
  const std::optional<std::vector<std::string>> stored = ParseList(engine::PlayerPrefs::GetString(key));
  return stored && std::find(stored->begin(), stored->end(), carKey) != stored->end();
}

bool CarsOpenController::AddCarToStoredList(std::string_view carKey) {
  if (carKey.empty()) return false;
  if (CarsOpenController* live = Instance()) {
    if (live->IsCarContains(carKey)) return false;
    // AddCar does the saving and raises the event, so the stored text must not be written here
    // again.
    live->AddCar(carKey);
    return true;
  }
  const std::string_view key = ConstValue::_buyCarData;
  // The starting list when nothing is stored yet. Adding a car "X" on a first run then stores
  // ["Rio","X"], while adding "Rio" finds it already present and writes nothing.
  std::vector<std::string> cars{std::string(DefaultCar)};
  if (engine::PlayerPrefs::HasKey(key)) {
    std::optional<std::vector<std::string>> stored = ParseList(engine::PlayerPrefs::GetString(key));
    if (!stored) {
      // The controller keeps an unreadable list aside when it wakes; nothing overwrites it first.
      engine::Debug::LogError("[CarsOpenController] BuyCarData is unreadable; " + std::string(carKey) +
                              " is not added");
      return false;
    }
    cars = std::move(*stored);
  }
  if (std::find(cars.begin(), cars.end(), carKey) != cars.end()) return false;
  // Appended at the end, so GetLastCar returns this car once a controller has loaded the list.
  cars.emplace_back(carKey);
  PrefsWriteRule::WriteString(key, engine::JsonUtility::ToJson(StringListWrapper{cars}),
                              {.synchronised = true, .skipWhenUnchanged = false});
  return true;
}

void CarsOpenController::Awake() { LoadList(); }

void CarsOpenController::OnDestroy() {
  // Clears the cached reference only if it points to this controller, so a newer one stays
  // registered.
  if (State().instance.Get() == this) State().instance = nullptr;
}

// Fills PlayerCars from one of three states: no key gives the first-run list, readable text gives
// the stored cars, and unreadable text gives the default car. It raises no event; ReloadFromPrefs
// does that afterwards.
void CarsOpenController::LoadList() {
  const std::string_view key = ConstValue::_buyCarData;
  if (!engine::PlayerPrefs::HasKey(key)) {
    RestoreList();
    return;
  }
  const std::string text = engine::PlayerPrefs::GetString(key);
  if (std::optional<std::vector<std::string>> list = ParseList(text)) {
    PlayerCars = std::move(*list);
    return;
  }
  // Unreadable: the player keeps the default car in this run, and the text is kept
  // aside before the next save overwrites it.
  engine::Debug::LogError("[CarsOpenController] BuyCarData is unreadable, kept under " +
                          std::string(BackupKey) + "; owning " + std::string(DefaultCar) +
                          " until it is saved again");
  // The backup must come before any SaveCars, which would replace the only copy. BuyCarData itself
  // is not rewritten here, and loading the same bad text again skips the write because the backup
  // already holds it.
  PrefsWriteRule::WriteString(BackupKey, text, {.synchronised = false});
  PlayerCars = {std::string(DefaultCar)};
}

bool CarsOpenController::IsCarContains(std::string_view carKey) const {
  if (carKey.empty()) return false;
  return std::find(PlayerCars.begin(), PlayerCars.end(), carKey) != PlayerCars.end();
}

void CarsOpenController::AddCar(std::string_view carKey) {
  // An owned car causes no sound, save or event, which makes repeated calls harmless.
  if (IsCarContains(carKey)) return;
  PlayerCars.emplace_back(carKey);
  // The sound belongs to the menu. When nothing could be played, clickSound keeps its earlier
  // value.
  if (Loading::IsMainMenu())
    if (engine::AudioSource* source = PlayOnMainCamera(openCarSound, OpenCarVolume)) clickSound = source;
  // Saved after the list has grown, so listeners to the event already find the new car in it.
  SaveCars();
}

void CarsOpenController::RemoveCar(std::string_view carKey) {
  auto it = std::find(PlayerCars.begin(), PlayerCars.end(), carKey);
  // An empty or unknown key leaves the list alone, with no save and no event.
  if (carKey.empty() || it == PlayerCars.end()) return;
  PlayerCars.erase(it);
  SaveCars();
}

// Cars are appended as they are won, so the last element is the newest one.
std::string CarsOpenController::GetLastCar() const {
  return PlayerCars.empty() ? std::string(DefaultCar) : PlayerCars.back();
}

void CarsOpenController::SaveCars() {
  const std::string text = engine::JsonUtility::ToJson(StringListWrapper{PlayerCars});
  // The write is forced even for identical text, so the cloud sync is told about every save the
  // store accepts.
  PrefsWriteRule::WriteString(ConstValue::_buyCarData, text,
                              {.synchronised = true, .skipWhenUnchanged = false});
  // The first call fetches the event and the second raises it, after the text was written.
  OnListCarsChanged()();
}

void CarsOpenController::RestoreList() {
  PlayerCars = {std::string(DefaultCar)};
  const std::string text = engine::JsonUtility::ToJson(StringListWrapper{PlayerCars});
  PrefsWriteRule::WriteString(ConstValue::_buyCarData, text,
                              {.synchronised = false, .skipWhenUnchanged = false});
}

void CarsOpenController::ReloadFromPrefs() {
  // The list in memory is replaced, not merged: a car missing from the stored text is no longer
  // owned afterwards.
  LoadList();
  OnListCarsChanged()();
}

void CarsOpenController::UnlockAllPoliceCars() {
  AddCar(ConstValue::_PoliceCarPremium);
  // Sent on every call, also when AddCar found the car already owned.
  FirebaseAnalytic::OpenContent("PoliceCar", CarContentAction::EventRevard);
}

void CarsOpenController::UnlockAllCareerCars() {
  CarDataChecker* checker = CarDataChecker::instance();
  if (checker == nullptr || !checker->RuntimeData) return;
  // Each newly owned car goes through AddCar separately, so three new career cars mean three saves
  // and three events. Blocked cars are already gone from RuntimeData once remote configuration has
  // completed.
  for (const auto& entry : checker->RuntimeData->AllCars())
    if (entry->Info().CarOpenType == CarOpenType::Career) AddCar(entry->Info().CarRootKey());
}

}  // namespace tarn
