/*
 * Checks how career rewards are shown: each view accepts only the rewards it is made for, and a
 * reward goes to the first view in a list that takes it. A view that accepts a reward fills in its
 * label or icon and switches itself on, while one that declines stays as it was. Item icons and
 * category names come from shared visual data, which the tests read after booting the career.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/localization/Localization.h"
#include "game/modes/career/CareerAdditionalRewardsVisualData.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/career/RewardView.h"
#include "support/CareerFixture.h"

namespace tarn {
namespace {

class RewardViewTest : public test::CareerFixture {
 protected:
  template <class View>
  View* MakeView(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    // Views start switched off, so finding one active later proves that it accepted a reward.
    go->SetActive(false);
    return go->AddComponent<View>();
  }
  // Dereferences the resources without a check, so Boot has to run first, as it does in the tests
  // that call this.
  CareerAdditionalRewardsVisualData& Visual() { return *resources->CareerAdditionalRewardsVisualData; }
};

TEST_F(RewardViewTest, EachViewShowsOnlyItsOwnKindOfReward) {
  // The section is set before Boot so that it is there when the career starts. With cars sold for
  // currency, the view picks its unlock text and not its new-car text.
  Section("CareerChangesSettings", R"({"CareerCarsByCurrency":true})");
  Boot();
  auto* money = MakeView<CurrencyRewardView>("Money");
  money->_amountText = engine::GameObject::Create("Amount")->AddComponent<engine::ui::TextLabel>();
  auto* car = MakeView<SimpleCarRewardView>("Car");
  car->text = engine::GameObject::Create("CarText")->AddComponent<engine::ui::LocalizedLabel>();
  car->unlockCarKey = "Career_Car_Unlock";
  car->newCarKey = "Career_Car_New";

  const CurrencyReward cash(500);
  const CarReward bmw("BMWM1");
  const CarTuningReward rims("CareerRims01");
  // A reward of another kind and a null reward are both declined, so callers may offer a view
  // whatever they have.
  EXPECT_FALSE(money->TryDisplayReward(&bmw));
  EXPECT_FALSE(money->TryDisplayReward(nullptr));
  EXPECT_FALSE(money->gameObject()->activeSelf()) << "a declined reward changes nothing";
  EXPECT_TRUE(money->TryDisplayReward(&cash));
  EXPECT_EQ(money->_amountText->text(), "<sprite index=0>500");
  EXPECT_TRUE(money->gameObject()->activeSelf());

  // A tuning part is not a car, although both belong to cars; the view goes by the reward's own
  // type.
  EXPECT_FALSE(car->TryDisplayReward(&rims));
  EXPECT_TRUE(car->TryDisplayReward(&bmw));
  EXPECT_EQ(car->text->key(), "Career_Car_Unlock") << "cars by currency: the car becomes buyable";
}

TEST_F(RewardViewTest, APartIsShownByTheFirstViewThatAllowsItsType) {
  Boot();
  const auto wheelsIcon = engine::Sprite::Create("wheels", 10, 10);
  const auto spoilerIcon = engine::Sprite::Create("spoiler", 10, 10);
  const auto itemIcon = engine::Sprite::Create("CareerSpoiler01", 10, 10);
  // Icons are found by path: one per category, and one under the item's own name. CareerRims01
  // gets none of its own, which the default-icon check below depends on.
  engine::Resources::Register("Career/RewardIcons/category_wheel", wheelsIcon);
  engine::Resources::Register("Career/RewardIcons/category_spoiler", spoilerIcon);
  engine::Resources::Register("Career/RewardIcons/CareerSpoiler01", itemIcon);

  auto* wheelsOnly = MakeView<CareerAdditionalRewardView>("WheelsOnly");
  wheelsOnly->_icon = engine::GameObject::Create("Icon1")->AddComponent<engine::ui::Image>();
  // The list of types counts only with this flag set. The other part view leaves it unset and
  // takes parts of any type.
  wheelsOnly->_allowSpecificType = true;
  wheelsOnly->_allowedTypes = {TuningType::wheel};
  // Makes the view show the category's icon where it would otherwise show the item's.
  wheelsOnly->_useCategoryIcon = true;
  auto* any = MakeView<CareerAdditionalRewardView>("Any");
  any->_icon = engine::GameObject::Create("Icon2")->AddComponent<engine::ui::Image>();
  auto* money = MakeView<CurrencyRewardView>("Money");
  // The order matters, because the first view that accepts wins. The narrow wheel view has to
  // stand before the one that takes any part, or it would never get a reward.
  const std::vector<engine::Ref<RewardView>> views{money, wheelsOnly, any};

  const CarTuningReward spoiler("CareerSpoiler01");
  // Currency declines, the wheel view lacks the type, and so the last view shows the spoiler with
  // the item's own icon.
  EXPECT_TRUE(DisplayWithFirstView(views, &spoiler));
  EXPECT_FALSE(wheelsOnly->gameObject()->activeSelf()) << "its allowed types lack spoilers";
  EXPECT_TRUE(any->gameObject()->activeSelf());
  EXPECT_EQ(any->_icon->sprite(), itemIcon);

  const CarTuningReward rims("CareerRims01");
  // The same list now stops one view earlier, since rims count as wheels, and the category icon is
  // shown.
  EXPECT_TRUE(DisplayWithFirstView(views, &rims));
  EXPECT_TRUE(wheelsOnly->gameObject()->activeSelf());
  EXPECT_EQ(wheelsOnly->_icon->sprite(), wheelsIcon);

  EXPECT_EQ(Visual().GetItemCategoryIcon("CareerSpoiler01"), spoilerIcon);
  EXPECT_EQ(Visual().GetItemIcon("CareerRims01"), Visual()._defaultItemIcon) << "no icon: the default";
  // None of the three views is made for fuel, so the call reports failure and the caller knows
  // that nothing was shown.
  const FuelReward fuel(3);
  EXPECT_FALSE(DisplayWithFirstView(views, &fuel));
}

TEST_F(RewardViewTest, ACategoryNameComesFromTheFirstEntryListingTheItem) {
  Boot();
  EXPECT_EQ(Visual().GetItemCategoryName("CareerRims01"),
            engine::Localization::GetTranslation("Career_Part_Rims"));
  EXPECT_EQ(Visual().GetItemCategoryName("CareerSpoiler01"),
            engine::Localization::GetTranslation("Career_Part_Spoiler"));
  // The name contains "Spoiler", yet no category is found: the lookup goes by the listed items,
  // not by the wording.
  EXPECT_EQ(Visual().GetItemCategoryName("EventSpoiler01"), "") << "no entry lists it";
  EXPECT_EQ(Visual().GetItemCategoryName(""), "");

  PartLocalizationData unnamed{"", {GameItemInfo::Create("CareerRims01")}};
  // Starts with a value so that the check below can tell a cleared name from an untouched one.
  std::string name = "x";
  EXPECT_FALSE(unnamed.TryGetName("CareerRims01", name));
  EXPECT_EQ(name, "");
  // A null item ahead of the match must be skipped and must not end the search.
  PartLocalizationData withGap{"Career_Part_Rims", {nullptr, GameItemInfo::Create("CareerRims01")}};
  EXPECT_TRUE(withGap.TryGetName("CareerRims01", name));
}

// The finish panel's part reward names the part's category under the view that shows it.
TEST_F(RewardViewTest, TheFinishPanelsPartRewardNamesItsCategory) {
  Boot();
  auto* panel = MakeView<FinishPanelTuningRewardView>("TuningReward");
  panel->_categoryLabel = engine::GameObject::Create("Category")->AddComponent<engine::ui::TextLabel>();
  // The panel shows the part through its own list of views, so without a view in it there would be
  // nothing to show.
  panel->_views.emplace_back(MakeView<CareerAdditionalRewardView>("Part"));
  // The reward is a temporary that is gone after this line, so the panel can keep only what it
  // copied from it.
  panel->Show(CarTuningReward("CareerRims01"));
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->_categoryLabel->text(), engine::Localization::GetTranslation("Career_Part_Rims"));
  panel->Hide();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

}  // namespace
}  // namespace tarn
