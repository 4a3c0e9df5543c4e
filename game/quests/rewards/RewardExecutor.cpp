/*
 * Turns a reward's JSON parameter text into its effect: money added, a car stored and announced, a
 * bonus event published, or nothing. The money and car executors parse and check their parameters
 * before they touch any game state, so bad input ends in a log line with no partial grant. The
 * effects go through shared game state and static flags, not through members.
 */
#include "game/quests/rewards/RewardExecutor.h"

#include <optional>

#include "engine/core/Debug.h"
#include "engine/json/JsonUtility.h"
#include "game/base/AnalyticsEnums.h"
#include "game/core/data/JsonData.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/quests/EventBus.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/ui/menu/OfferValidators.h"
#include "game/vehicle/effects/ChristmasCarFireworksPlayer.h"

namespace tarn::QuestRewards::RewardExecutors {

namespace {

// The parameters, or nothing when the text is not a JSON object of them.
template <class T>
std::optional<T> ReadParams(const std::string& rewardParams) {
  // A false result and a JsonException both become nullopt, so callers have one failure case to
  // handle. Other exception types pass through.
  T params{};
  try {
    if (!JsonData::TryGetCustomParam(rewardParams, params)) return std::nullopt;
  } catch (const engine::JsonException&) {
    return std::nullopt;
  }
  return params;
}

void LogUnreadable(std::string_view executor, const std::string& rewardParams) {
  engine::Debug::LogError("[Rewards] " + std::string(executor) + " cannot read its parameters '" +
                          rewardParams + "'; nothing is granted");
}

// A positive amount, or nothing.
std::optional<int> MoneyAmount(const std::string& rewardParams) {
  const std::optional<MoneyRewardExecutor::MoneyParamSE> params =
      ReadParams<MoneyRewardExecutor::MoneyParamSE>(rewardParams);
  // Execute and GetLocalizedDescription share this check, so text and grant agree: 500 is shown
  // and added, while 0 or -5 gives an empty text and no money.
  if (!params || params->amount <= 0) return std::nullopt;
  return params->amount;
}

}  // namespace

void MoneyRewardExecutor::Execute(const std::string& rewardParams) {
  const std::optional<int> amount = MoneyAmount(rewardParams);
  if (!amount) {
    LogUnreadable(Name, rewardParams);
    return;
  }
  PlayerData::AddMoney(*amount);
}

std::string MoneyRewardExecutor::GetLocalizedDescription(const std::string& rewardParams) {
  const std::optional<int> amount = MoneyAmount(rewardParams);
  return amount ? std::to_string(*amount) : std::string();
}

void CarRewardExecutor::Execute(const std::string& rewardParams) {
  const std::optional<CarParamSE> params = ReadParams<CarParamSE>(rewardParams);
  // An empty key counts as unreadable and must be caught here, before the offer flags below are
  // changed.
  if (!params || params->carKey.empty()) {
    LogUnreadable(Name, rewardParams);
    return;
  }
  // These accessors return references to shared flags, so the values stay set after this call for
  // whoever reads them next.
  BananValidator::CAN_BE_SHOWN() = false;
  Porsche911Validator::CAN_BE_SHOWN() = false;
  ChristmasCarFireworksPlayer::NEED_PLAY() = true;
  // A goal is often reached in the event room, where no owned-cars controller
  // lives: the stored list takes the car then, and the menu's controller reads
  // it.
  CarsOpenController::AddCarToStoredList(params->carKey);
  FirebaseAnalytic::OpenContent(params->carKey, CarContentAction::EventRevard);
}

std::string CarRewardExecutor::GetLocalizedDescription(const std::string& /*rewardParams*/) { return {}; }

void NotingRewardExecutor::Execute(const std::string& /*rewardParams*/) {}

std::string NotingRewardExecutor::GetLocalizedDescription(const std::string& /*rewardParams*/) { return {}; }

void ChristmasRewardExecutor::Execute(const std::string& /*rewardParams*/) {
  BananValidator::CAN_BE_SHOWN() = false;
  Porsche911Validator::CAN_BE_SHOWN() = true;
  BonusEvent bonus;
  // Progress is not changed here directly; it depends on the subscribers of the quest bus reacting
  // to this bonus type.
  bonus.BonusType = BonusType::ChristmasMain;
  QuestsContext::EventBus().Invoke(bonus);
}

std::string ChristmasRewardExecutor::GetLocalizedDescription(const std::string& /*rewardParams*/) {
  return {};
}

}  // namespace tarn::QuestRewards::RewardExecutors
