/*
 * Checks how a tuning reward changes unlock types across the whole car catalogue, and how an item
 * library reports repeated ids. The unlock tests compare complete maps of the catalogue, so a
 * change that reaches a wrong element fails as surely as one that is missing. Elements are shared
 * state: the tests set them up through the item map and see the effect through the catalogue.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/rewards/GameItemInfo.h"
#include "game/player/rewards/RewardAcceptors.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// The boot scene's catalogue and tuning holder, with every catalogue element's unlock
// type at hand.
class TuningRewardTest : public test::AppFixture {
 protected:
  TuningRewardTest() {
    engine::GameObject::Create("CarDataChecker")->AddComponent<CarDataChecker>();
    TuningSceneObjects::AddCarTuningsHelper();
    Tick();
  }

  // Car key, category and item id to unlock type, over the whole catalogue.
  static std::map<std::string, UnlockType> UnlockTypes() {
    // A key reads car/category/item, so item 2 of category 4 ends in /4/2. A category without data
    // contributes an empty vector and is skipped, and if two elements had the same key the later
    // one would win.
    std::map<std::string, UnlockType> types;
    for (const CarTuningSettings& entry : CarTuningsHelper::Instance()->carsTuningSettings)
      for (const TuningDataCategoryInfo& info : entry.TuningData()->AvailableCategories())
        for (const BaseTuningInfo* element :
             info.Data() != nullptr ? info.Data()->GetAvailableElements() : std::vector<BaseTuningInfo*>())
          types[entry.CarID()->ID() + "/" + std::to_string(static_cast<int>(info.Category)) + "/" +
                std::to_string(element->ItemID())] = element->UnlockType();
    return types;
  }
  // The vector is const but its pointers are not, so tests can still set prices and unlock types
  // through it.
  static const std::vector<BaseTuningInfo*>& Elements(const std::string& itemID) {
    return CarTuningsHelper::GetGameItemToTuningInfoMap().at(itemID);
  }
};

TEST_F(TuningRewardTest, ACareerTuningRewardUnlocksItsElementsOnEveryCarAsFreeOrForMoney) {
  struct Case {
    bool purchaseRequired;
    UnlockType unlocked;
  };
  for (const Case c : {Case{false, UnlockType::Free}, Case{true, UnlockType::Currency}}) {
    SCOPED_TRACE(c.purchaseRequired);
    // The pass before has left these elements Free, so they are locked again before the snapshot
    // is taken.
    for (BaseTuningInfo* element : Elements("CareerRims01")) element->SetUnlockType(UnlockType::Career);
    std::map<std::string, UnlockType> expected = UnlockTypes();
    // The type is bound by reference, so the assignment edits the map. The leading slash in the
    // suffix matters: an entry in category 14 ends in 14/2 and does not match.
    for (auto& [key, type] : expected)
      if (key.ends_with("/4/2")) type = c.unlocked;  // the rims with the career item

    const CarTuningReward reward("CareerRims01");
    CarTuningRewardAcceptor(c.purchaseRequired).Accept(&reward);
    EXPECT_EQ(UnlockTypes(), expected);
    // Two or more elements are needed to show that the reward reaches beyond one car, and the
    // check keeps the loop below from passing on an empty list.
    ASSERT_GE(Elements("CareerRims01").size(), 2U);
    for (const BaseTuningInfo* element : Elements("CareerRims01"))
      EXPECT_EQ(element->UnlockType(), c.unlocked);
  }
}

TEST_F(TuningRewardTest, AFreeOnlyItemOrAnUnknownIdChangesNothing) {
  for (BaseTuningInfo* element : Elements("EventSpoiler01")) element->SetPrice(0);
  // Taken once, outside the loop, so a change made by one id would also show up in the passes
  // after it.
  const std::map<std::string, UnlockType> before = UnlockTypes();
  for (const char* id : {"EventSpoiler01", "NoSuchItem", ""}) {
    SCOPED_TRACE(id);
    const CarTuningReward reward(id);
    CarTuningRewardAcceptor().Accept(&reward);
    CarTuningRewardAcceptor(true).Accept(&reward);
    EXPECT_EQ(UnlockTypes(), before);
  }
  // Equality with the snapshot would also hold for an element that was free from the start, so the
  // locked type is pinned here.
  EXPECT_EQ(Elements("EventSpoiler01").front()->UnlockType(), UnlockType::TLE);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(TuningRewardTest, ValidateReportsEveryRepeatedIdWithItsIndex) {
  GameItemsLibrary library;
  library._availableItems = {GameItemInfo::Create("rims"), GameItemInfo::Create("spoiler"),
                             GameItemInfo::Create("rims"), nullptr, GameItemInfo::Create("spoiler")};
  // The index is the position in the list and the null entry counts: rims sits at 0 and 2, null at
  // 3, spoiler at 1 and 4. The first holder of an id is not reported, only the repeats at 2 and 4.
  library.Validate();
  EXPECT_EQ(log().Errors(), (std::vector<std::string>{"Duplicated item with id rims and index 2",
                                                      "Duplicated item with id spoiler and index 4"}));

  // The authored library has none.
  log().Clear();
  const std::shared_ptr<GameItemsLibrary> authored = GameItemsLibrary::Load();
  ASSERT_NE(authored, nullptr);
  EXPECT_EQ(authored->AvailableItems().size(), 3U);
  authored->Validate();
  EXPECT_TRUE(log().Errors().empty());
  // Items are assets: the library and the catalogue hold the same one.
  EXPECT_EQ(authored->AvailableItems().front(), Elements("CareerRims01").front()->GlobalGameItem());
}

}  // namespace
}  // namespace tarn
