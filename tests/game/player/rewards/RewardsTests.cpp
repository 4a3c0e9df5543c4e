/*
 * Follows a reward from stored type and JSON to its effect on the player: RewardInfo builds a
 * typed object, and the acceptor for that kind applies it. The fixture seeds the money balance and
 * registers the currency service before a test body runs. Results are read back from that service,
 * from the prefs, from the car components and from the event names kept by a fake analytics
 * client. An acceptor given the wrong kind has to throw, while a service given no reward has to do
 * nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/player/rewards/RewardAcceptors.h"
#include "game/player/rewards/RewardInfo.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;

class RewardsTest : public test::AppFixture {
 protected:
  RewardsTest() {
    analytics = std::make_shared<platform::FakeAnalyticsClient>();
    platform::FakeAnalyticsClient::Install(analytics);
    FirebaseAnalytic::Start();
    FirebaseGate::OnResult(true, "Available");
    // Balances in the tests count from this 1000, so a reward of 500 gives 1500 and one of 25
    // gives 1025. The write comes before the reload, which reads from the prefs.
    PlayerPrefs::SetInt("Money", 1000);
    AdditionalParamsService::ReloadFromPrefs();
    // The locator gets the address of the fixture's own member, so tests read balances from the
    // same object that the acceptors change.
    ServiceLocator::Register<CurrencyService>(&currency);
  }
  // Keeps the names in a local so that begin and end belong to one container. Only exact matches
  // count, and a name not sent gives 0.
  int Events(const std::string& name) const {
    const auto names = analytics->eventNames();
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
  // Passes only when Accept throws std::invalid_argument with the exact text. The kind is the one
  // the acceptor wants, not the kind of the reward handed in.
  static void ExpectMismatch(IRewardAcceptor& acceptor, const IReward* reward, const std::string& kind) {
    try {
      acceptor.Accept(reward);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "Acceptor type mismatch for " + kind);
    }
  }

  std::shared_ptr<platform::FakeAnalyticsClient> analytics;
  CurrencyService currency;
};

TEST_F(RewardsTest, RewardInfoMakesTypedObjects) {
  RewardInfo car(RewardType::Car, R"({"car":"Rio"})");
  auto* reward = dynamic_cast<CarReward*>(car.CachedValue().get());
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->car, "Rio");
  // Repeated reads of the cached value give one shared object, whereas GetValue(false) below has
  // to build another.
  EXPECT_EQ(car.CachedValue(), car.CachedValue());
  const auto cached = car.CachedValue();
  EXPECT_NE(car.GetValue(false).get(), cached.get());

  struct Case {
    RewardType type;
    const char* raw;
    const char* kind;
  };
  // The type alone picks the kind: None and the out-of-enum value 42 both end as EmptyReward, and
  // unreadable data does not change a FuelReward into something else. Amounts are not checked
  // here.
  const Case cases[] = {
      {RewardType::None, "", "EmptyReward"},
      {RewardType::Currency, R"({"amount":5})", "CurrencyReward"},
      {RewardType::CarTuning, "{}", "CarTuningReward"},
      {RewardType::Fuel, R"({"Amount":2})", "FuelReward"},
      {static_cast<RewardType>(42), "{}", "EmptyReward"},
      {RewardType::Fuel, "not json", "FuelReward"},  // the retry without data still makes one
  };
  for (const Case& c : cases) {
    RewardInfo info(c.type, c.raw);
    EXPECT_EQ(info.GetValue(false)->KindName(), c.kind) << c.raw;
  }
  std::shared_ptr<IReward> made;
  // For the same bad input GetValue makes a FuelReward, but TryGetValue returns false and still
  // fills the pointer with an EmptyReward, so the caller gets an object either way.
  EXPECT_FALSE(RewardInfo(RewardType::Fuel, "not json").TryGetValue(made));
  EXPECT_EQ(made->KindName(), "EmptyReward");
}

TEST_F(RewardsTest, TheLibraryFormNestsTheData) {
  RewardInfo money;
  money.ReadLibraryJson(nlohmann::json::parse(R"({"type":1,"data":{"currency":0,"amount":500}})"));
  EXPECT_EQ(money.Type(), RewardType::Currency);
  // The nested data object is kept as text again. nlohmann::json sorts object keys by default, so
  // amount comes before currency although the input had them the other way round.
  EXPECT_EQ(money.RawData(), R"({"amount":500,"currency":0})");
  auto* reward = dynamic_cast<CurrencyReward*>(money.CachedValue().get());
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->amount, 500);
  EXPECT_EQ(reward->currency, CurrencyType::Money);

  RewardInfo copy;
  // The source already holds a cached object here, so the null check below shows that the copy
  // takes the raw data but not the cache.
  copy.CopyFrom(money);
  EXPECT_EQ(copy.RawData(), money.RawData());
  EXPECT_EQ(copy._cachedValue, nullptr);
}

TEST_F(RewardsTest, AMoneyRewardAddsMirrorsAndReports) {
  CurrencyRewardAcceptor acceptor(AddMoneyType::Career);
  RewardInfo info(RewardType::Currency, R"({"currency":0,"amount":500})");
  acceptor.Accept(info.CachedValue().get());
  EXPECT_EQ(currency.GetCurrencyAmount(CurrencyType::Money), 1500);
  EXPECT_EQ(PlayerPrefs::GetInt("Money"), 1500);
  EXPECT_EQ(Events("MoreMoney"), 1);

  // The class is right and only the currency differs, yet the acceptor throws the same mismatch
  // text and the balance stays at 1500.
  CurrencyReward puzzle(5);
  puzzle.currency = CurrencyType::Puzzle;
  ExpectMismatch(acceptor, &puzzle, "CurrencyReward");
  EXPECT_EQ(currency.GetCurrencyAmount(CurrencyType::Money), 1500);
}

TEST_F(RewardsTest, EveryAcceptorRejectsOtherKinds) {
  EmptyRewardAcceptor empty;
  CurrencyRewardAcceptor money(AddMoneyType::TLE);
  CarRewardAcceptor car(false, CarContentAction::Career);
  CarTuningRewardAcceptor tuning;
  FuelRewardAcceptor fuel;
  const CarReward other("Rio");
  ExpectMismatch(empty, &other, "EmptyReward");
  ExpectMismatch(money, &other, "CurrencyReward");
  ExpectMismatch(tuning, &other, "CarTuningReward");
  ExpectMismatch(fuel, &other, "FuelReward");
  // A CarReward would match this acceptor, so null stands for the wrong input and has to give the
  // same exception.
  ExpectMismatch(car, nullptr, "CarReward");
}

TEST_F(RewardsTest, CarRewardsGrantOrOfferTheCar) {
  auto* owned = engine::GameObject::Create("Cars")->AddComponent<CarsOpenController>();
  auto* checker = engine::GameObject::Create("Checker")->AddComponent<CarDataChecker>();
  CarRewardAcceptor grant(false, CarContentAction::Career);
  const CarReward rio("Rio");
  grant.Accept(&rio);
  EXPECT_EQ(Events("OpenContent"), 0) << "already owned";
  const CarReward bison("Bison");
  // The count of 1 afterwards belongs to Bison alone, since Rio was already in the collection and
  // sent no event.
  grant.Accept(&bison);
  EXPECT_TRUE(owned->IsCarContains("Bison"));
  EXPECT_EQ(Events("OpenContent"), 1);

  // With true as first argument the car is offered, not granted: it stays out of the collection,
  // becomes the checker's last opened car and gets the Currency open type.
  CarRewardAcceptor offer(true, CarContentAction::Career);
  const CarReward m3("BMWM3");
  offer.Accept(&m3);
  EXPECT_FALSE(owned->IsCarContains("BMWM3"));
  EXPECT_EQ(checker->LastOpenedCar, "BMWM3");
  EXPECT_EQ(checker->RuntimeData->GetInfo("BMWM3").CarOpenType, CarOpenType::Currency);
}

TEST_F(RewardsTest, TheRewardServiceRoutesByKind) {
  RewardService service;
  service.Process(nullptr);
  const CurrencyReward money(25);
  service.Process(&money);
  EXPECT_EQ(currency.GetCurrencyAmount(CurrencyType::Money), 1025);
  // Fuel has an acceptor class, but a default service does not route to it, so Process throws and
  // names the kind.
  const FuelReward fuel(1);
  try {
    service.Process(&fuel);
    ADD_FAILURE() << "processed";
  } catch (const NotSupportedException& e) {
    EXPECT_EQ(std::string(e.what()), "No acceptor found for reward type: FuelReward");
  }
}

}  // namespace
}  // namespace tarn
