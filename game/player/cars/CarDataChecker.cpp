/*
 * Keeps two separate clones of the authored catalogue: AllCars as a full record and RuntimeData as
 * the one that changes. Awake must come first, because the other steps use RuntimeData without a
 * null test. RemoteComplete then applies prices and removes blocked cars. Event cars are handled
 * separately by RemoveTLECars, which asks CarsOpenController what the player owns.
 */
#include "game/player/cars/CarDataChecker.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/text/Format.h"
#include "game/base/GameSections.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/cars/CarsOpenController.h"

namespace tarn {

namespace {

struct CarDataCheckerStatics {
  engine::Ref<CarDataChecker> instance;
};

CarDataCheckerStatics& State() { return engine::Statics<CarDataCheckerStatics>(); }

}  // namespace

CarDataChecker* CarDataChecker::instance() { return State().instance.Get(); }

void CarDataChecker::Awake() {
  CarDataChecker* live = instance();
  // The first live checker wins. A second one, such as from loading the boot scene again, destroys
  // its own object and leaves before making any copies.
  if (live != nullptr && live != this) {
    engine::Destroy(gameObject());
    return;
  }
  if (!Data) Data = CarData::Load();
  if (!Data) Data = std::make_shared<CarData>();
  // Two Copy calls, not one shared result: otherwise a price change or removal in RuntimeData
  // would show up in AllCars as well.
  AllCars = Data->Copy();
  RuntimeData = Data->Copy();
  removeIds.clear();
  State().instance = this;
  engine::Debug::Log("CarDataChecker created");
}

void CarDataChecker::OnDestroy() {
  // A duplicate destroyed by Awake also gets here, and must not clear the reference to the checker
  // that stays.
  if (State().instance.Get() == this) State().instance = nullptr;
}

void CarDataChecker::RemoteComplete() {
  engine::Debug::Log("CarDataChecker Initialized");
  CarPrices* prices = nullptr;
  if (ServiceContext::TryGetRemoteConfig(prices) && prices != nullptr)
    ChangeCarPrices(*prices);
  else
    engine::Debug::LogError("Remote config CarPrices not valid");
  // Runs even when no prices arrived, so blocked cars disappear either way.
  RemoveBlockedCars();
}

void CarDataChecker::ChangeCarPrices(const CarPrices& carPrices) {
  // Stands in for a missing list, so the count is logged as 0 and the loop does nothing.
  const std::vector<CarPrice> none;
  const std::vector<CarPrice>& list = carPrices.carPrices_cfg.has_value() ? *carPrices.carPrices_cfg : none;
  engine::Debug::Log(engine::FormatString("CarPrices {0}", static_cast<int>(list.size())));
  for (const CarPrice& price : list) {
    CarInfo* info = nullptr;
    // Keys that are unknown to the runtime catalogue are skipped without a message.
    if (!RuntimeData->TryGetCarInfoByKey(price.CarId, info)) continue;
    // Buying subtracts the price: a negative one would pay the buyer. Free (0) is fine.
    if (price.Price < 0) {
      engine::Debug::LogError(engine::FormatString("CarPrices {0}: the price {1} is below 0, {2} stays",
                                                   price.CarId, price.Price, info->price));
      continue;
    }
    engine::Debug::Log(engine::FormatString("CarPrices {0} -> {1}", info->price, price.Price));
    info->price = price.Price;
    RuntimeData->ChangeInfo(*info);
  }
}

void CarDataChecker::RemoveBlockedCars() {
  // The ids are collected first, because erasing from the list while looping over it would
  // invalidate the loop's iterators.
  std::vector<ScriptableIDPtr> blocked;
  for (const auto& entry : RuntimeData->AllCars())
    if (entry->Info().CarOpenType == CarOpenType::Blocked) blocked.push_back(entry->Info().ID());
  RuntimeData->RemoveCarsByIds(blocked);
}

// Returns the runtime entries themselves, not clones, so a change to one is seen by everyone
// reading RuntimeData.
std::vector<std::shared_ptr<CarInfoSO>> CarDataChecker::GetTLECars() const {
  std::vector<std::shared_ptr<CarInfoSO>> cars;
  for (const auto& entry : RuntimeData->AllCars())
    if (entry->Info().CarOpenType == CarOpenType::TLE) cars.push_back(entry);
  return cars;
}

void CarDataChecker::RemoveTLECars() {
  CarsOpenController* owned = CarsOpenController::Instance();
  std::vector<ScriptableIDPtr> notOwned;
  // GetTLECars returns its own vector, so the removal below cannot disturb it. Without a
  // controller every event car counts as not owned and is dropped.
  for (const auto& entry : GetTLECars())
    if (owned == nullptr || !owned->IsCarContains(entry->Info().CarRootKey()))
      notOwned.push_back(entry->Info().ID());
  RuntimeData->RemoveCarsByIds(notOwned);
}

void CarDataChecker::ChangeCarOpenType(std::string_view carID, CarOpenType type) {
  // Recorded before the lookup, so it changes even when the key matches no car.
  LastOpenedCar = carID;
  CarInfo* info = nullptr;
  if (RuntimeData->TryGetCarInfoByKey(carID, info)) info->CarOpenType = type;
}

}  // namespace tarn
