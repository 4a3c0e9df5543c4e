/*
 * Checks the authored car catalogue, its copies and the checker component that edits a runtime
 * copy of it. CarData::Load hands out one shared asset, which CarDataChecker leaves as it is: on
 * RemoteComplete it applies the remote prices to RuntimeData and drops the blocked cars there.
 * Tests with remote prices call StartRemote before MakeChecker, and RemoteComplete after both.
 * Several outcomes are also read from the log, so the wording of those messages is part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "platform/remoteconfig/RemoteConfigClient.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Keeps the catalogue's order, so comparing two results also compares the order of the cars.
std::vector<std::string> Keys(const CarData& data) {
  std::vector<std::string> keys;
  for (const auto& entry : data.AllCars()) keys.push_back(entry->Info().CarRootKey());
  return keys;
}

// Collects the keys anew on each call, so the answer reflects a removal made just before. The
// comparison is exact, including case.
bool Has(const CarData& data, const std::string& key) {
  const auto keys = Keys(data);
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

class CarCatalogueTest : public test::AppFixture {
 protected:
  // The service is disposed while the application still exists. The pointer is null in tests that
  // start no remote configuration.
  void TearDown() override {
    if (remote) remote->Dispose();
    AppFixture::TearDown();
  }
  // Remote configuration whose cached "CarPrices" section is `section` (none when empty).
  void StartRemote(const std::string& section) {
    platform::RemoteConfigClient::SetDefaultInstance(std::make_shared<platform::FakeRemoteConfigClient>());
    platform::FakeAnalyticsClient::Install(std::make_shared<platform::FakeAnalyticsClient>());
    auto* resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
    resources->ConfigData = RemoteConfigData::Load();
    // Has to come before the service is constructed, so that the cached section is already there
    // whenever the service reads it.
    if (!section.empty()) engine::PlayerPrefs::SetString("CarPricesSettings", section);
    remote = std::make_unique<RemoteConfigService>();
    // The locator gets a raw pointer; the fixture's unique_ptr remains the owner.
    ServiceLocator::Register<RemoteConfigService>(remote.get());
  }
  // Each call creates a new game object, which is how a test gets a second, competing checker.
  CarDataChecker* MakeChecker() {
    return engine::GameObject::Create("CarDataChecker")->AddComponent<CarDataChecker>();
  }
  std::unique_ptr<RemoteConfigService> remote;
};

TEST_F(CarCatalogueTest, TheAuthoredCatalogueStartsWithRioAndCoversEveryWayOfOpening) {
  auto data = CarData::Load();
  ASSERT_NE(data, nullptr);
  // This compares pointers: both loads give the same object, so a change made to it would show up
  // wherever the catalogue is loaded. Edits therefore belong on a copy.
  EXPECT_EQ(data, CarData::Load()) << "one asset per path";
  EXPECT_EQ(data->GetDefaultCarInfo().CarRootKey(), "Rio");
  EXPECT_TRUE(Has(*data, "PoliceCarPremium"));
  std::set<CarOpenType> kinds;
  std::set<std::string> keys;
  for (const auto& entry : data->AllCars()) {
    const CarInfo& info = entry->Info();
    ASSERT_NE(info.ID(), nullptr);
    kinds.insert(info.CarOpenType);
    // insert reports false in second when the key is already in the set, so a repeated key is
    // caught at the car that repeats it.
    EXPECT_TRUE(keys.insert(info.CarRootKey()).second) << "duplicate " << info.CarRootKey();
    EXPECT_FALSE(info.path.empty());
    EXPECT_FALSE(info.pathForMenu.empty());
  }
  // The set drops repeats, so its size is the number of different open types in use. The table in
  // the next test has ten rows, one for each.
  EXPECT_EQ(kinds.size(), 10u) << "every open type";
  EXPECT_EQ(data->GetInfo("PoliceCarPremium").GetCarType(), CarType::Premium);
  EXPECT_TRUE(data->GetInfo("E36Premium").IsPremiumCar());
  EXPECT_FALSE(data->GetInfo("Rio").IsPremiumCar());
  // Looks the car up by its identity asset instead of its key; both ways must lead to the same
  // entry.
  EXPECT_EQ(data->GetInfo(engine::Resources::Load<ScriptableID>("Cars/IDs/Rio")).CarRootKey(), "Rio");
}

TEST_F(CarCatalogueTest, CarTypeFollowsTheOpenType) {
  // Premium and Police give Premium, Career gives Career, and the other seven rows give Stock. The
  // open type is the only field set, so the result cannot depend on the key or the price.
  const std::pair<CarOpenType, CarType> cases[] = {
      {CarOpenType::Currency, CarType::Stock},
      {CarOpenType::Premium, CarType::Premium},
      {CarOpenType::Ad, CarType::Stock},
      {CarOpenType::SevenDaysReward, CarType::Stock},
      {CarOpenType::Career, CarType::Career},
      {CarOpenType::Police, CarType::Premium},
      {CarOpenType::PuzzleCurrency, CarType::Stock},
      {CarOpenType::TLE, CarType::Stock},
      {CarOpenType::Blocked, CarType::Stock},
      {CarOpenType::PlayReward, CarType::Stock},
  };
  for (const auto& [open, type] : cases) {
    CarInfo info;
    info.CarOpenType = open;
    EXPECT_EQ(info.GetCarType(), type) << static_cast<int>(open);
  }
}

TEST_F(CarCatalogueTest, CopiesAreIndependentButShareIdentity) {
  auto data = CarData::Load();
  auto copy = data->Copy();
  ASSERT_EQ(Keys(*copy), Keys(*data));
  // The entries are separate objects but hold the same ID pointer. That lets an ID taken from one
  // catalogue find the car in the other.
  EXPECT_NE(copy->AllCars()[0], data->AllCars()[0]);
  EXPECT_EQ(copy->AllCars()[0]->Info().ID(), data->AllCars()[0]->Info().ID());

  // GetInfo's result is copied into a local here, so the edits have no effect on the catalogue
  // until ChangeInfo writes them back.
  CarInfo changed = copy->GetInfo("Kitten");
  changed.price = 1;
  changed.CarOpenType = CarOpenType::Ad;
  copy->ChangeInfo(changed);
  EXPECT_EQ(copy->GetInfo("Kitten").price, 1);
  EXPECT_EQ(copy->GetInfo("Kitten").CarOpenType, CarOpenType::Ad);
  EXPECT_NE(data->GetInfo("Kitten").price, 1);

  CarInfo* found = nullptr;
  EXPECT_FALSE(copy->TryGetCarInfoByKey("rio", found)) << "case-sensitive";
  EXPECT_EQ(found, nullptr);
  // The IDs come from the original yet remove cars from the copy, which relies on the shared
  // identity. Two IDs go in, so the copy ends up exactly two cars shorter.
  copy->RemoveCarsByIds({data->GetInfo("Rio").ID(), data->GetInfo("Bison").ID()});
  EXPECT_FALSE(Has(*copy, "Rio"));
  EXPECT_FALSE(Has(*copy, "Bison"));
  EXPECT_EQ(copy->AllCars().size(), data->AllCars().size() - 2);
}

TEST_F(CarCatalogueTest, RemoteCompletionAppliesPricesAndDropsBlockedCars) {
  // Covers a price of 0, a car the catalogue does not have, and a car listed twice. Entries are
  // applied in order, so Bison goes from 40000 to 7 and then from 7 to 9, and both steps are
  // logged.
  StartRemote(R"({"carPrices_cfg":[{"CarId":"Kitten","Price":0},{"CarId":"Nope","Price":5},)"
              R"({"CarId":"Bison","Price":7},{"CarId":"Bison","Price":9}]})");
  CarDataChecker* checker = MakeChecker();
  EXPECT_EQ(CarDataChecker::instance(), checker);
  EXPECT_TRUE(Has(*checker->RuntimeData, "CLS63Premium")) << "blocked cars stay until completion";
  checker->RemoteComplete();
  EXPECT_EQ(checker->RuntimeData->GetInfo("Kitten").price, 0);
  EXPECT_EQ(checker->RuntimeData->GetInfo("Bison").price, 9) << "the later entry wins";
  // AllCars keeps the authored prices and the blocked cars; the changes go to RuntimeData alone.
  EXPECT_EQ(checker->AllCars->GetInfo("Kitten").price, CarData::Load()->GetInfo("Kitten").price);
  EXPECT_FALSE(Has(*checker->RuntimeData, "CLS63Premium"));
  EXPECT_TRUE(Has(*checker->AllCars, "CLS63Premium"));
  EXPECT_TRUE(log().Contains("CarDataChecker Initialized"));
  // The number matches the four entries of the section, the unknown Nope included.
  EXPECT_TRUE(log().Contains("CarPrices 4"));
  EXPECT_TRUE(log().Contains("CarPrices 40000 -> 7"));
  EXPECT_TRUE(log().Contains("CarPrices 7 -> 9"));
}

// A remote price below 0 would make buying the car pay the buyer: it is refused with an
// error naming the car and the catalogue's price stands; 0 makes the car free.
TEST_F(CarCatalogueTest, ANegativeRemotePriceIsRefusedAndBuyingCostsTheCataloguePrice) {
  struct Case {
    int remote;
    int price;       // what the car costs afterwards
    int moneyAfter;  // after buying it with 20000
    bool refused;
  };
  const int authored = CarData::Load()->GetInfo("Kitten").price;
  // The table and the refusal text are worked out from this price: 20000 - 15000 = 5000 when it
  // stands, and 20000 - 1234 = 18766 when the remote price replaces it. If the authored price
  // changes, those numbers must change with it.
  ASSERT_EQ(authored, 15000);
  const Case cases[] = {
      {-5000, authored, 5000, true},
      {-1, authored, 5000, true},
      {0, 0, 20000, false},
      {1234, 1234, 18766, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    // The error count below must be exactly 0 or 1, so nothing logged for an earlier row may
    // remain.
    Restart();
    StartRemote(R"({"carPrices_cfg":[{"CarId":"Kitten","Price":)" + std::to_string(c.remote) + "}]}");
    // The balance is stored before the reload and before the currency service is built, so both
    // can start from 20000.
    engine::PlayerPrefs::SetInt("Money", 20000);
    AdditionalParamsService::ReloadFromPrefs();
    CurrencyService money;
    ServiceLocator::Register<CurrencyService>(&money);
    CarDataChecker* checker = MakeChecker();
    checker->RemoteComplete();
    const int price = checker->RuntimeData->GetInfo("Kitten").price;
    EXPECT_EQ(price, c.price);
    // Spending has to succeed for a price of 0 as well; the balance then stays at 20000.
    EXPECT_TRUE(PlayerData::TrySpendMoney(price));
    EXPECT_EQ(money.GetCurrencyAmount(CurrencyType::Money), c.moneyAfter);
    const std::string refusal =
        "CarPrices Kitten: the price " + std::to_string(c.remote) + " is below 0, 15000 stays";
    EXPECT_EQ(log().Contains(refusal), c.refused);
    EXPECT_EQ(log().Errors().size(), c.refused ? 1u : 0u);
    EXPECT_EQ(log().Contains("CarPrices 15000 -> " + std::to_string(c.remote)), !c.refused);
    // The currency service is a local of the loop body, so it must leave the locator before the
    // row ends or the locator would hold a dangling pointer.
    ServiceLocator::Unregister<CurrencyService>();
    remote->Dispose();
    // Leaves the pointer null, so TearDown does not dispose the service a second time after the
    // last row.
    remote.reset();
  }
}

TEST_F(CarCatalogueTest, WithoutTheSectionPricesStayAndBlockedCarsStillGo) {
  // StartRemote is not called, so no remote service is registered. Completion must still take out
  // the blocked cars, which shows that this step does not depend on having prices.
  CarDataChecker* checker = MakeChecker();
  checker->RemoteComplete();
  EXPECT_TRUE(log().Contains("Remote config CarPrices not valid"));
  EXPECT_EQ(checker->RuntimeData->GetInfo("Bison").price, CarData::Load()->GetInfo("Bison").price);
  EXPECT_FALSE(Has(*checker->RuntimeData, "CLS63Premium"));
}

TEST_F(CarCatalogueTest, ASecondCheckerRemovesItself) {
  CarDataChecker* first = MakeChecker();
  MakeChecker();
  // The count is taken after a frame, because the duplicate need not be gone as soon as it is
  // created.
  Tick();
  EXPECT_EQ(CarDataChecker::instance(), first);
  EXPECT_EQ(engine::FindObjectsOfType<CarDataChecker>().size(), 1u);
}

TEST_F(CarCatalogueTest, OpenTypeChangesAndEventCars) {
  CarDataChecker* checker = MakeChecker();
  // The key is recorded even though the catalogue has no such car, so a reader of LastOpenedCar
  // cannot take it for granted that a lookup succeeds.
  checker->ChangeCarOpenType("Unknown", CarOpenType::Currency);
  EXPECT_EQ(checker->LastOpenedCar, "Unknown");
  checker->ChangeCarOpenType("BMWM3", CarOpenType::Currency);
  EXPECT_EQ(checker->LastOpenedCar, "BMWM3");
  EXPECT_EQ(checker->RuntimeData->GetInfo("BMWM3").CarOpenType, CarOpenType::Currency);

  ASSERT_EQ(checker->GetTLECars().size(), 1u);
  EXPECT_EQ(checker->GetTLECars()[0]->Info().CarRootKey(), "AudiR8Premium");
  // The checker is not handed this controller; RemoveTLECars finds the owned list by itself. The
  // same call first keeps the car and then, once it is no longer owned, removes it.
  auto* owned = engine::GameObject::Create("Cars")->AddComponent<CarsOpenController>();
  owned->AddCar("AudiR8Premium");
  checker->RemoveTLECars();
  EXPECT_TRUE(Has(*checker->RuntimeData, "AudiR8Premium")) << "owned event cars stay";
  owned->RemoveCar("AudiR8Premium");
  checker->RemoveTLECars();
  EXPECT_FALSE(Has(*checker->RuntimeData, "AudiR8Premium"));
}

}  // namespace
}  // namespace tarn
