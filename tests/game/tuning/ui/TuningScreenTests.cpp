/*
 * Checks the tuning screen from its static helpers up to purchases in a booted menu. Sorting,
 * scrolling and analytics mapping are called directly. The other cases share a fixture that boots
 * the menu, puts in a scripted ads service and opens the tuning canvas. They open a category,
 * change a part, colour or slider through its control or event, and read the outcome from the
 * price, the money, the car's property bag, the preferences and the analytics file. Buying stores
 * an edit, while leaving paint unbought puts the old values back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/PlayerData.h"
#include "game/scene/run/Linker.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/ui/BaseTuningPartCategoryView.h"
#include "game/tuning/ui/PaintCategoryViews.h"
#include "game/tuning/ui/SkinCategoryView.h"
#include "game/tuning/ui/SliderPanel.h"
#include "game/tuning/ui/StanceCategoryView.h"
#include "game/tuning/ui/SwitchButtonsPanel.h"
#include "game/tuning/ui/TuningCategoryNavigation.h"
#include "game/tuning/ui/TuningManager.h"
#include "game/ui/widgets/HSVColorView.h"
#include "game/vehicle/CarRoot.h"
#include "tarn_test/MenuBoot.h"
#include "tarn_test/ScriptedAdsService.h"

namespace tarn::TuningUI {
namespace {

using ::testing::HasSubstr;

// ---- the strip's order and scroll ----

TEST(TuningStripTest, FreeFirstThenByPriceAndTheDefaultSecond) {
  // The 9 passed below is the default element. The free 2 leads, then comes 9 although it costs
  // 1000, then the rest by price: 3 at 0, 7 at 1000, 5 at 3000. Element 3 costs nothing but is
  // unlocked by currency, so it does not count as free.
  const LoadableTuningInfo elements[] = {{5, "", UnlockType::Currency, 3000},
                                         {2, "", UnlockType::Free, 0},
                                         {7, "", UnlockType::Currency, 1000},
                                         {3, "", UnlockType::Currency, 0},
                                         {9, "", UnlockType::Career, 1000}};
  std::vector<const LoadableTuningInfo*> list;
  for (const LoadableTuningInfo& element : elements) list.push_back(&element);
  std::vector<int> ids;
  for (const LoadableTuningInfo* element : SwitchButtonsPanel::SortElements(list, 9))
    ids.push_back(element->ItemID());
  EXPECT_EQ(ids, (std::vector<int>{2, 9, 3, 7, 5}));
}

TEST(TuningStripTest, TheStripScrollsOnlyBeyondItsView) {
  struct Case {
    int count, selected;
    float x;
  };
  // With 15 points in view at 40 each, the strip shifts by at most half of what does not fit. For
  // 20 points that is 5 * 40 / 2 = 100 either way, for 21 it is 120, and for 15 or fewer it is 0.
  for (const Case& c : {Case{20, 0, 100.0F}, Case{20, 19, -100.0F}, Case{20, 10, 0.0F}, Case{15, 0, 0.0F},
                        Case{21, 0, 120.0F}, Case{3, 2, 0.0F}}) {
    SCOPED_TRACE(testing::Message() << c.count << " points, " << c.selected);
    EXPECT_FLOAT_EQ(SwitchButtonsPanel::ScrollOffset(c.count, c.selected, 15, 40.0F), c.x);
  }
}

TEST(TuningAnalyticsTest, EachKindHasItsCategoryAndTheWindowsNone) {
  // One function maps the kind of a single part, the other a whole category. A front bumper has a
  // value only as a part, while body paint and stance are reported as categories.
  EXPECT_EQ(TuningManager::AnalyticTuning(TuningType::frontBumper), AnalyticTuningPart::Front_Bumper);
  EXPECT_EQ(TuningManager::AnalyticTuning(TuningType::skin), AnalyticTuningPart::Paint_Skins);
  EXPECT_EQ(TuningManager::AnalyticTuning(TuningType::neon), std::nullopt);
  EXPECT_EQ(TuningManager::AnalyticCategory(TuningCategory::BodyPaint), AnalyticTuningPart::Paint_Body);
  EXPECT_EQ(TuningManager::AnalyticCategory(TuningCategory::Stance), AnalyticTuningPart::Wheels_Stance);
  EXPECT_EQ(TuningManager::AnalyticCategory(TuningCategory::FrontBumper), std::nullopt);
}

// ---- the screen over the garage ----

class TuningScreenTest : public test::MenuBootFixture {
 protected:
  void SetUp() override {
    MenuBootFixture::SetUp();
    BootToMenu();
    // Swapped after the boot and before the canvas opens, so the screen meets the scripted service
    // and a test decides how an ad ends.
    ServiceLocator::Unregister<AdsManagerService>();
    ServiceLocator::Register<AdsManagerService>(&ads);
    // The boot without network shows its panel over the hub.
    for (const auto& element : engine::ui::ScreenView::Capture())
      if (element.object && element.object->name() == "CloseBtn")
        element.object->GetComponent<engine::ui::Button>()->Press();
    Tick();
    manager = Linker::Instance()->TuningManager.Get();
    ASSERT_NE(manager, nullptr);
    manager->OpeningTuningCanvas();
    Tick();
  }
  void TearDown() override {
    // The locator holds the address of a fixture member, so it is taken out before the fixture
    // goes.
    ServiceLocator::Unregister<AdsManagerService>();
    MenuBootFixture::TearDown();
  }

  // The main group is changed before its category is shown, and one frame runs before a test looks
  // at the result.
  void Category(TuningCategoryGroup group, TuningCategory category) {
    manager->ChangeMainCategory(group);
    manager->ShowCategoryPanels(category, true);
    Tick();
  }
  template <class T>
  T* View() const {
    // Null when the open view is of another type, so tests assert on it before relying on the
    // category.
    return dynamic_cast<T*>(manager->CurrentCategoryView());
  }
  // Null when no panel has this type or the one found is not a slider; empty entries in the list
  // are skipped.
  SliderPanel* Slider(Panel type) const {
    for (const auto& panel : manager->allPanels)
      if (panel && panel->type == type) return dynamic_cast<SliderPanel*>(panel.Get());
    return nullptr;
  }
  // The screen is captured once and the last element with this name is used. Repeated presses hit
  // that same object with no frame between them, like a double tap faster than the screen can
  // react.
  static void Press(const std::string& name, int times = 1) {
    engine::GameObject* go = nullptr;
    for (const auto& element : engine::ui::ScreenView::Capture())
      if (element.object && element.object->name() == name) go = element.object.Get();
    ASSERT_NE(go, nullptr) << name << " not on screen";
    for (int i = 0; i < times; ++i) {
      if (auto* button = go->GetComponent<engine::ui::Button>()) {
        button->Press();
      } else if (auto* toggle = go->GetComponent<engine::ui::Toggle>()) {
        // A toggle is switched on, not flipped, so pressing the chosen one again changes nothing.
        toggle->SetIsOn(true);
      }
    }
  }
  int Price() const { return manager->CurrentCategoryView()->TotalPrice; }
  std::string Screen() const { return engine::ui::ScreenView::Render(); }
  // The fallback of -99 lies far from the values compared here, so a property that was not saved
  // cannot pass for a saved one.
  static float Saved(const char* id) { return CarTuningsHelper::GetCarProperty<float>("Rio", id, -99.0F); }
  PropertyBag& Bag() const { return *manager->currentCar->carTuning->PropertyBag(); }
  // Returns the whole lines of one event, so a test can count them and also look for parameters
  // inside.
  std::vector<std::string> Analytics(const std::string& name) const {
    std::vector<std::string> out;
    std::ifstream in(dataPath() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
      if (line.find("\"name\":\"" + name + "\"") != std::string::npos) out.push_back(line);
    return out;
  }

  test::ScriptedAdsService ads;
  TuningManager* manager = nullptr;
};

TEST_F(TuningScreenTest, ThePriceShowsWhatIsShortInRewardsAndAnEarnedRewardBringsTheBuyCloser) {
  Category(TuningCategoryGroup::Front, TuningCategory::FrontBumper);
  ASSERT_NE(View<BaseTuningPartCategoryView>(), nullptr);
  // Leaves exactly 1000, whatever the start was. At a price of 8000 that is 7000 short.
  PlayerData::RemoveMoney(PlayerData::Money() - 1000);
  manager->CurrentCategoryView()->ChangePrice(8000);
  EXPECT_THAT(Screen(), HasSubstr("[Button] 0/3 (interactable) <TuningReward>"));
  EXPECT_THAT(Screen(), HasSubstr("[Button] 8000 (not interactable) <BuyDetail>"));

  ads.rewarded = test::ScriptedAdsService::Answer::Complete;
  Press("TuningReward");
  Tick();
  // One reward brings 3500, from 1000 to 4500, and the second reaches 8000, exactly the price.
  // With nothing short any more, the reward button leaves the screen.
  EXPECT_EQ(PlayerData::Money(), 4500);
  EXPECT_THAT(Screen(), HasSubstr("[Button] 0/2 (interactable) <TuningReward>"));
  // The buy button's animation marks that the price can be paid: it is still at 4500 and runs at
  // 8000.
  EXPECT_FALSE(engine::Tweens::IsTweening(manager->buyButton->transform()));
  Press("TuningReward");
  Tick();
  EXPECT_EQ(PlayerData::Money(), 8000);
  EXPECT_THAT(Screen(), HasSubstr("[Button] 8000 (interactable) <BuyDetail>"));
  EXPECT_THAT(Screen(), Not(HasSubstr("TuningReward")));
  EXPECT_TRUE(engine::Tweens::IsTweening(manager->buyButton->transform()));
}

TEST_F(TuningScreenTest, APriceEqualToTheMoneyBuysOnceAndSurvivesLeaving) {
  Category(TuningCategoryGroup::Front, TuningCategory::FrontBumper);
  Press("StripRight");  // the 3500 bumper
  EXPECT_EQ(Price(), 3500);
  PlayerData::RemoveMoney(PlayerData::Money() - 3500);
  // The money was changed behind the screen's back while the price stayed the same, so the button
  // has to be told to compare them again.
  manager->RefreshBuyButton();
  // Two presses in one frame: the second may neither take money nor report another purchase.
  Press("BuyDetail", 2);
  EXPECT_EQ(PlayerData::Money(), 0);
  // The keys join car, part kind and purpose: Rio, frontBumper and TuningSelected hold the chosen
  // element, while TuningBuy1 marks element 1 as owned.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("RiofrontBumperTuningSelected"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("RiofrontBumperTuningBuy1"), 1);
  ASSERT_EQ(Analytics("Tuning_purchase").size(), 1U);
  EXPECT_THAT(Analytics("Tuning_purchase").front(), HasSubstr("\"Category\":\"Front_Bumper\""));
  EXPECT_EQ(Analytics("LessMoney").size(), 1U);
  ASSERT_NE(StellanAchievementsService::Instance(), nullptr);
  EXPECT_EQ(StellanAchievementsService::Instance()->Store().TunedCars(),
            (std::set<std::string, std::less<>>{"Rio"}))
      << "the bought part counts the car as tuned";
  manager->CloseTuningCanvas();
  manager->CloseTuningCanvas();
  // Leaving puts back what was not bought, so 1 in the bag after closing shows that the purchase
  // became the value to return to.
  EXPECT_EQ(Bag().GetPropertyValue<std::int32_t>(
                *PropertyDefinition::Load("Tuning/Properties/frontBumperTuningSelected")),
            1);
}

TEST_F(TuningScreenTest, PaintPricesAColourAndItsSlidersAndLeavingRestoresThem) {
  Category(TuningCategoryGroup::Styling, TuningCategory::BodyPaint);
  auto* body = View<BodyPaintCategoryView>();
  ASSERT_NE(body, nullptr);
  // Nothing is saved for this car's body colour yet, so the definition's default is what the view
  // compares with and restores.
  const engine::Color saved = body->_bodyColorProperty->DefaultValue;
  body->_colorPicker->ColorChanged().Invoke({0.1F, 0.9F, 0.2F, 1.0F});
  EXPECT_EQ(Price(), 5000);
  Press("MetallicSlider_Plus");
  EXPECT_EQ(Price(), 6000);
  body->_colorPicker->ColorChanged().Invoke(saved);
  // The price follows the difference from the saved look, not the number of edits. A new colour is
  // 5000 and the metallic step 1000; picking the saved colour again takes off the 5000 and leaves
  // 1000.
  EXPECT_EQ(Price(), 1000);
  Press("MetallicSlider_Minus");
  EXPECT_EQ(Price(), 0) << "a step up and back is no change";

  body->_colorPicker->ColorChanged().Invoke({0.1F, 0.9F, 0.2F, 1.0F});
  const PropertyDefinitionPtr smooth = PropertyDefinition::Load("Tuning/Properties/smoothBody");
  const float savedSmooth = Bag().GetPropertyValue<float>(*smooth);
  Press("SmoothnesSlider_Plus");
  // The step shows on the car at once through its bag, before anything is paid, which is why
  // Return has something to undo.
  EXPECT_NE(Bag().GetPropertyValue<float>(*smooth), savedSmooth);
  manager->Return();
  const PropertyDefinitionPtr color = PropertyDefinition::Load("Tuning/Properties/colorBody");
  EXPECT_EQ(Bag().GetPropertyValue<engine::Color>(*color), saved);
  EXPECT_EQ(Bag().GetPropertyValue<float>(*smooth), savedSmooth);
  EXPECT_FALSE(CarTuningsHelper::HasSavedProperty("Rio", "colorBody"));

  // Bought, body paint reads as its own category in the analytics.
  Category(TuningCategoryGroup::Styling, TuningCategory::BodyPaint);
  // Return dropped the earlier edit, so the colour is picked again. It costs 5000, all the money
  // the boot gives, hence the 0 below.
  View<BodyPaintCategoryView>()->_colorPicker->ColorChanged().Invoke({0.1F, 0.9F, 0.2F, 1.0F});
  Press("BuyDetail");
  EXPECT_EQ(PlayerData::Money(), 0);
  ASSERT_EQ(Analytics("Tuning_purchase").size(), 1U);
  EXPECT_THAT(Analytics("Tuning_purchase").front(), HasSubstr("\"Category\":\"Paint_Body\""));

  // A window kind has no purchase category: it says so.
  log().Clear();
  EXPECT_EQ(TuningManager::AnalyticTuning(TuningType::frontWindow), std::nullopt);
  EXPECT_EQ(log().Errors(), (std::vector<std::string>{" Tuning type frontWindow"}));
}

TEST_F(TuningScreenTest, StanceSlidersPriceBothAxlesWithinTheStepTolerance) {
  // Store and bag get the same value before the view opens, so the offset itself counts as no
  // change and the prices below come from the sliders alone.
  CarTuningsHelper::SaveCarProperty("Rio", "wheelExitFront", -0.02F);
  Bag().SetPropertyValue<float>(-0.02F, *PropertyDefinition::Load("Tuning/Properties/wheelExitFront"));
  Category(TuningCategoryGroup::Wheels, TuningCategory::Stance);
  ASSERT_NE(View<StanceCategoryView>(), nullptr);
  EXPECT_FLOAT_EQ(Slider(Panel::WheelExitSlider)->CurrentValue, 0.02F) << "the offset shows negated";

  Press("CamberSlider_Plus");
  Press("CamberSlider_Minus");
  EXPECT_EQ(Price(), 0);
  // The stock 0.2 is the top: steps down and back compare within the tolerance.
  Press("SupensionsSlider_Minus", 2);
  Press("SupensionsSlider_Plus", 2);
  EXPECT_EQ(Price(), 0);

  // One camber slider serves both axles, and the axle toggle decides which of them it edits. A
  // step on each is priced separately, 1000 + 1000.
  Press("CamberSlider_Plus");
  Press("Axle_Back");
  Press("CamberSlider_Plus");
  EXPECT_EQ(Price(), 2000);
  Press("Axle_Front");
  EXPECT_FLOAT_EQ(Slider(Panel::CamberSlider)->CurrentValue, 1.0F) << "the front edit stays";

  Press("BuyDetail");
  // One purchase saves both axles, including the one not shown at that moment.
  EXPECT_FLOAT_EQ(Saved("camberFront"), 1.0F);
  EXPECT_FLOAT_EQ(Saved("camberRear"), 1.0F);
  // Only the slider shows the offset negated; the saved value keeps its own sign through the
  // purchase.
  EXPECT_FLOAT_EQ(Saved("wheelExitFront"), -0.02F);
  EXPECT_EQ(PlayerData::Money(), 3000);
}

TEST_F(TuningScreenTest, ADiameterStepIsTruncatedAndALockedNeonKitIsSoldWhateverItsUnlock) {
  Category(TuningCategoryGroup::Wheels, TuningCategory::Rims);
  auto* rims = View<RimsCategoryView>();
  ASSERT_NE(rims, nullptr);
  Slider(Panel::WheelDiameterSlider)->UpdateValue(3.9F);
  // The slider's 3.9 becomes 3, not the nearer 4, because the fraction is cut off.
  EXPECT_EQ(rims->_diameterProperty->CurrentValue(), 3);
  EXPECT_EQ(Price(), 2000);
  // Drops the unpaid diameter, so the neon prices below start from nothing.
  manager->Return();

  std::shared_ptr<TuningData> data;
  ASSERT_TRUE(CarTuningsHelper::TryGetCarTuningData("Rio", data));
  const TuningDataCategoryInfo* neon = nullptr;
  ASSERT_TRUE(data->TryGetTuningCategory(TuningType::neon, neon));
  auto* kits = dynamic_cast<CarPartCategoryData*>(neon->Data());
  ASSERT_NE(kits, nullptr);
  // Changed before the neon view opens, so the view meets a kit that is unlocked by career. It
  // must still be offered at its own price.
  kits->_availableElements[1].SetUnlockType(UnlockType::Career);
  Category(TuningCategoryGroup::Styling, TuningCategory::Neon);
  ASSERT_NE(View<NeonCategoryView>(), nullptr);
  Press("StripRight");
  EXPECT_EQ(Price(), kits->_availableElements[1].Price());
  View<NeonCategoryView>()->_colorPicker->ColorChanged().Invoke({1.0F, 0.0F, 1.0F, 1.0F});
  // A colour other than the saved one adds 1000 to the kit's price.
  EXPECT_EQ(Price(), kits->_availableElements[1].Price() + 1000);
}

TEST_F(TuningScreenTest, SkinColoursAndAMetallicArePricedAndItsSwitchIsSavedAtOnceForFree) {
  Category(TuningCategoryGroup::Styling, TuningCategory::Skin);
  auto* skin = View<SkinCategoryView>();
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->_currentColorType, ColorType::None) << "the default skin offers no colours";
  Press("StripRight");  // the stripes, 6000
  EXPECT_EQ(Price(), 6000);
  ASSERT_EQ(skin->_currentColorType, ColorType::BodyColor_1);
  skin->_colorPicker->ColorChanged().Invoke({0.9F, 0.1F, 0.1F, 1.0F});
  // The picker edits whichever colour is active, so the switcher moves before the next pick. Going
  // back to the first colour afterwards must not lose the edit of the second.
  skin->_colorSwitcher->SetActvie(ColorType::BodyColor_2);
  skin->_colorPicker->ColorChanged().Invoke({0.1F, 0.1F, 0.9F, 1.0F});
  skin->_colorSwitcher->SetActvie(ColorType::BodyColor_1);
  Press("MetallicSlider_Plus");
  // The skin's 6000 plus 3000 for the three edits together: two colours and one metallic step.
  EXPECT_EQ(Price(), 6000 + 3000);

  // The stripes start on; switching them off is stored at once and costs nothing.
  ASSERT_NE(skin->_featureToggles.front()->_toggle.Get(), nullptr);
  skin->_featureToggles.front()->_toggle->SetIsOn(false);
  EXPECT_EQ(Price(), 9000);
  // The fallback of -1 tells a stored 0, meaning switched off, from a key that was not written.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("RioskinStripes", -1), 0);
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("RioskinStripes"));
  // The colours are still unpaid, so unlike the switch they have left nothing in the preferences.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("RioskinColor_1"));
}

}  // namespace
}  // namespace tarn::TuningUI
