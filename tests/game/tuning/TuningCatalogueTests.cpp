/*
 * Exercises the lookups behind the tuning catalogue, first on small data objects built in the test
 * and then through the static CarTuningsHelper calls. The static calls depend on a live holder,
 * and the item map on the car catalogue as well, so the later tests add these in a chosen order or
 * edit the holder's settings through the StartTuning callback. Elements are told apart by price,
 * path or address, which shows which of several matches was taken.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/properties/GameItemByTuningType.h"
#include "support/TuningFixture.h"

namespace tarn {
namespace {

class TuningCatalogueTest : public test::TuningFixture {};

TEST_F(TuningCatalogueTest, AnElementIsFreeWhenUnlockedAsFreeOrPricedZero) {
  struct Case {
    UnlockType unlock;
    int price;
    bool free;
  };
  // Free unlock wins over the price, so 500 and -1 are both free. Otherwise only a price of
  // exactly 0 counts: Career at 0 is free, while Currency at -1 is not.
  const Case cases[] = {{UnlockType::Free, 500, true},     {UnlockType::Currency, 0, true},
                        {UnlockType::Currency, -1, false}, {UnlockType::Career, 0, true},
                        {UnlockType::TLE, 900, false},     {UnlockType::Free, -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    EXPECT_EQ(BaseTuningInfo(1, c.unlock, c.price).IsFree(), c.free);
  }
  EXPECT_EQ(BaseTuningInfo().ItemID(), -1);
  EXPECT_EQ(CarPartInfo().Scale(), glm::vec3(1.0F));
}

TEST_F(TuningCatalogueTest, LookupsTakeTheFirstMatchInListOrder) {
  LoadableElementCategoryData rims;
  rims._availableElements = {LoadableTuningInfo(0, "a", UnlockType::Free, 0),
                             LoadableTuningInfo(2, "b", UnlockType::Currency, 10),
                             LoadableTuningInfo(2, "c", UnlockType::Currency, 20)};
  LoadableTuningInfo* found = nullptr;
  ASSERT_TRUE(rims.TryGetElement(2, found));
  EXPECT_EQ(found->ElementPath(), "b");
  EXPECT_FALSE(rims.TryGetElement(7, found));
  // A miss also clears the pointer, so the element "b" from the lookup before does not linger in
  // it.
  EXPECT_EQ(found, nullptr);

  TuningData tuning;
  // Both categories share the wheel type, so a lookup by type has to choose and takes Rims, added
  // first. A lookup by category still reaches RimsPaint.
  TuningDataCategoryInfo first(TuningCategory::Rims, nullptr);
  first.TuningType = TuningType::wheel;
  TuningDataCategoryInfo second(TuningCategory::RimsPaint, nullptr);
  second.TuningType = TuningType::wheel;
  tuning.AddCategory(first);
  tuning.AddCategory(second);
  const TuningDataCategoryInfo* info = nullptr;
  ASSERT_TRUE(tuning.TryGetTuningCategory(TuningType::wheel, info));
  EXPECT_EQ(info->Category, TuningCategory::Rims);
  ASSERT_TRUE(tuning.TryGetTuningCategory(TuningCategory::RimsPaint, info));
  EXPECT_EQ(info->Category, TuningCategory::RimsPaint);
  EXPECT_FALSE(tuning.TryGetTuningCategory(TuningCategory::Neon, info));

  GameItemByTuningType items;
  auto shared = GameItemInfo::Create("shared");
  // The item is listed under spoiler and wheel, and a second spoiler record is empty. The lookup
  // by id answers spoiler from the first record, although the merged map ends with an empty
  // spoiler list.
  items._data = {{TuningType::spoiler, {shared}}, {TuningType::wheel, {shared}}, {TuningType::spoiler, {}}};
  TuningType type = TuningType::wheel;
  EXPECT_TRUE(items.TryGetItemType("shared", type));
  EXPECT_EQ(type, TuningType::spoiler);
  // An id found in no record still returns true, with combine written over the spoiler left by the
  // previous call.
  EXPECT_TRUE(items.TryGetItemType("nowhere", type));
  EXPECT_EQ(type, TuningType::combine);
  // The map keeps the kinds' first order; a later record replaces a kind's list.
  const GameItemByTuningType::Map& map = items.GetMap();
  ASSERT_EQ(map.size(), 2U);
  EXPECT_EQ(map[0].first, TuningType::spoiler);
  EXPECT_TRUE(map[0].second.empty());
  // The same address on a second call shows that the map is kept and not built again.
  EXPECT_EQ(&items.GetMap(), &map);
}

TEST_F(TuningCatalogueTest, CarLookupsNeedTheHolderAndALaterEntryForACarWins) {
  // XHigh is a marker: finding it unchanged after the failed call proves that the result was not
  // written.
  TuningData result(CarHeights::XHigh);
  EXPECT_FALSE(CarTuningsHelper::TryGetCarTuningData("Rio", result));
  EXPECT_EQ(result.CarHeightKey, CarHeights::XHigh);
  EXPECT_TRUE(log().Contains("Calling TryGetCarTuningData before Instance is created!"));
  TuningType type = TuningType::wheel;
  EXPECT_FALSE(CarTuningsHelper::TryGetGameItemType("CareerRims01", type));

  auto replacement = std::make_shared<TuningData>(CarHeights::XXHigh);
  StartTuning([&](CarTuningsHelper& helper) {
    helper.carsTuningSettings.emplace_back(helper.carsTuningSettings.front().CarID(), replacement);
    // An entry without a car id must be passed over without disturbing the lookups of the other
    // cars.
    helper.carsTuningSettings.emplace_back(nullptr, replacement);
  });
  std::shared_ptr<TuningData> rio;
  ASSERT_TRUE(CarTuningsHelper::TryGetCarTuningData("Rio", rio));
  // Rio now has two entries, its own at the front and the one appended above, and the appended one
  // is returned.
  EXPECT_EQ(rio, replacement);
  ASSERT_TRUE(CarTuningsHelper::TryGetCarTuningData("Kitten", result));
  EXPECT_EQ(result.AvailableCategories().size(), 5U);
  EXPECT_FALSE(CarTuningsHelper::TryGetCarTuningData("Ghost", rio));
  // The pointer form sets its result to null on a miss, so the replacement found earlier is gone.
  EXPECT_EQ(rio, nullptr);
  EXPECT_TRUE(CarTuningsHelper::TryGetGameItemType("EventSpoiler01", type));
  EXPECT_EQ(type, TuningType::spoiler);
}

TEST_F(TuningCatalogueTest, TheItemMapWaitsForTheCarCatalogueAndIsThenKeptForTheRun) {
  AddHelper();
  Tick();
  // This early call must not fix the empty answer for good, since the same call has to return the
  // full map once the catalogue exists.
  EXPECT_TRUE(CarTuningsHelper::GetGameItemToTuningInfoMap().empty());

  AddChecker();
  const CarTuningsHelper::GameItemToTuningInfoMap& map = CarTuningsHelper::GetGameItemToTuningInfoMap();
  ASSERT_EQ(map.size(), 3U);
  // One element per car that offers the item: every catalogue car does.
  EXPECT_EQ(map.at("CareerRims01").size(), 12U);
  EXPECT_EQ(map.at("EventSpoiler01").size(), 12U);
  EXPECT_EQ(map.at("CareerSpoiler01").size(), 12U);
  std::shared_ptr<TuningData> rio;
  ASSERT_TRUE(CarTuningsHelper::TryGetCarTuningData("Rio", rio));
  const TuningDataCategoryInfo* rims = nullptr;
  ASSERT_TRUE(rio->TryGetTuningCategory(TuningCategory::Rims, rims));
  // Compares addresses: the map points at the elements inside the car's own catalogue, not at
  // copies. Rio's element comes first in the list.
  EXPECT_EQ(map.at("CareerRims01").front(), rims->Data()->GetAvailableElements()[2]);
  EXPECT_EQ(&CarTuningsHelper::GetGameItemToTuningInfoMap(), &map);
}

TEST_F(TuningCatalogueTest, AnItemListedTwiceInACategoryMapsToItsFirstElementAndMissingPiecesAreReported) {
  StartTuning([](CarTuningsHelper& helper) {
    auto item = engine::Resources::Load<GameItemInfo>("GameItems/CareerRims01");
    auto spoilers = std::make_shared<CarPartCategoryData>("Spoilers");
    // Elements 1 and 2 carry the same item and differ in price, 10 and 20, so the price read back
    // shows which one the map took.
    spoilers->_availableElements = {CarPartInfo(0, "", UnlockType::Free, 0),
                                    CarPartInfo(1, "a", UnlockType::Career, 10),
                                    CarPartInfo(2, "b", UnlockType::Career, 20)};
    spoilers->_availableElements[1].SetGameItem(item);
    spoilers->_availableElements[2].SetGameItem(item);
    auto rio = std::make_shared<TuningData>();
    TuningDataCategoryInfo info(TuningCategory::Rims, spoilers);
    rio->AddCategory(info);
    auto kitten = std::make_shared<TuningData>();
    TuningDataCategoryInfo empty(TuningCategory::Rims, nullptr);
    kitten->AddCategory(empty);
    // Each car left fails at a different stage: Kitten has the category but no data in it, Bison
    // has no category, and cars past the third, such as BMWM3, have no entry.
    helper.carsTuningSettings.resize(3);  // Rio, Kitten, Bison
    helper.carsTuningSettings[0]._tuningData = rio;
    helper.carsTuningSettings[1]._tuningData = kitten;
    helper.carsTuningSettings[2]._tuningData = std::make_shared<TuningData>();
  });
  const auto& map = CarTuningsHelper::GetGameItemToTuningInfoMap();
  // Only Rio contributes an element. The cars with missing pieces are logged and skipped, and do
  // not add null entries.
  ASSERT_EQ(map.at("CareerRims01").size(), 1U);
  EXPECT_EQ(map.at("CareerRims01").front()->Price(), 10);
  EXPECT_TRUE(log().Contains("Missing tuning category data wheel for car Kitten"));
  EXPECT_TRUE(log().Contains("Missing tuning category wheel for car Bison"));
  EXPECT_TRUE(log().Contains("Missing tuning data for car BMWM3"));
}

}  // namespace
}  // namespace tarn
