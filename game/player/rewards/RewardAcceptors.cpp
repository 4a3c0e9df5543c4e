/*
 * Carries out rewards: each acceptor checks that it was given its own kind, then passes the
 * contents to the player data, the car lists, the tuning catalogue or the energy service.
 * RewardService picks the acceptor from the reward's run-time type. Its table covers empty,
 * currency and car rewards; the tuning and fuel acceptors are not in it and have to be called
 * directly.
 */
#include "game/player/rewards/RewardAcceptors.h"

#include <stdexcept>

#include "game/core/services/ServiceContext.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/energy/EnergyService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningsHelper.h"

namespace tarn {

namespace {

template <class Kind>
const Kind& Expect(const IReward* reward, std::string_view kindName) {
  // The cast gives null for a null reward as well as for another kind, so both throw.
  const auto* typed = dynamic_cast<const Kind*>(reward);
  if (typed == nullptr) throw std::invalid_argument("Acceptor type mismatch for " + std::string(kindName));
  return *typed;
}

}  // namespace

void EmptyRewardAcceptor::Accept(const IReward* reward) { Expect<EmptyReward>(reward, "EmptyReward"); }

void CurrencyRewardAcceptor::Accept(const IReward* reward) {
  const auto& money = Expect<CurrencyReward>(reward, "CurrencyReward");
  // Checked before anything is granted, so a mismatch leaves the money untouched.
  if (money.currency != CurrencyType::Money)
    throw std::invalid_argument("Acceptor type mismatch for CurrencyReward");
  PlayerData::AddMoney(money.amount);
  FirebaseAnalytic::MoreMoney(moneyType_, money.amount, IsGameplayEarning);
}

void CarRewardAcceptor::Accept(const IReward* reward) {
  const auto& car = Expect<CarReward>(reward, "CarReward");
  // An offer only changes how the car can be opened: it is not added to the stored list and no
  // analytics event is sent.
  if (offerForMoney_) {
    if (CarDataChecker* checker = CarDataChecker::instance())
      checker->ChangeCarOpenType(car.car, CarOpenType::Currency);
    return;
  }
  // Won in a race scene, where no controller lives, the car goes to the stored list.
  if (CarsOpenController::AddCarToStoredList(car.car)) FirebaseAnalytic::OpenContent(car.car, source_);
}

void CarTuningRewardAcceptor::Accept(const IReward* reward) {
  const auto& part = Expect<CarTuningReward>(reward, "CarTuningReward");
  const CarTuningsHelper::GameItemToTuningInfoMap& map = CarTuningsHelper::GetGameItemToTuningInfoMap();
  const auto records = map.find(part.partID);
  if (records == map.end()) return;
  TuningType type = TuningType::combine;
  // The type itself is not used afterwards; an item without one is logged and unlocks nothing.
  if (!CarTuningsHelper::TryGetGameItemType(part.partID, type)) {
    CarTuning::Logger().Error("Missing tuning type for GameItem reward " + part.partID);
    return;
  }
  // In memory only: the career and the events grant their unlocks again every run.
  const UnlockType unlock = unlockForCurrency_ ? UnlockType::Currency : UnlockType::Free;
  // One item can unlock several records. Those already free are skipped, so a Currency unlock
  // cannot turn a free element back into a paid one.
  for (BaseTuningInfo* record : records->second)
    if (record != nullptr && !record->IsFree()) record->SetUnlockType(unlock);
}

void FuelRewardAcceptor::Accept(const IReward* reward) {
  const auto& fuel = Expect<FuelReward>(reward, "FuelReward");
  // Without an energy service the fuel is dropped silently.
  if (EnergyService* energy = ServiceContext::EnergyService()) energy->RestoreEnergy(fuel.Amount);
}

RewardService::RewardService() {
  _acceptors.emplace(typeid(EmptyReward), std::make_unique<EmptyRewardAcceptor>());
  _acceptors.emplace(typeid(CurrencyReward), std::make_unique<CurrencyRewardAcceptor>(AddMoneyType::Career));
  _acceptors.emplace(typeid(CarReward),
                     std::make_unique<CarRewardAcceptor>(false, CarContentAction::EventRevard));
}

void RewardService::Process(const IReward* reward) {
  if (reward == nullptr) return;
  // Dereferencing gives the object's dynamic type, and the match is exact: a class derived from a
  // registered kind would not be found.
  auto it = _acceptors.find(typeid(*reward));
  if (it == _acceptors.end())
    throw NotSupportedException("No acceptor found for reward type: " + std::string(reward->KindName()));
  it->second->Accept(reward);
}

}  // namespace tarn
