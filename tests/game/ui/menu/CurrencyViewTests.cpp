/*
 * Drives a money counter through PlayerData and checks the amount and text it shows while it
 * counts. Start stores a balance, brings up the service and builds one view; each test then
 * changes the money, lets frames pass and reads the label. The balance must be stored and the
 * service registered before the view exists, because the view shows its first amount as soon as it
 * is built.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/PlayerData.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/ui/menu/CurrencyView.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// The money service from a stored balance and one counter on a canvas.
class CurrencyViewTest : public test::AppFixture {
 protected:
  // The label is checked right after this returns, with no frame run in between, so the view must
  // be able to show the balance by the time EndConstruction is done. Its fields are therefore
  // filled in between BeginConstruction and EndConstruction.
  void Start(int money, CurrencyType type = CurrencyType::Money, bool automatic = true) {
    engine::PlayerPrefs::SetInt("Money", money);
    AdditionalParamsService::ReloadFromPrefs();
    ServiceLocator::Register<CurrencyService>(&service);
    app().world().BeginConstruction();
    engine::GameObject* canvas = engine::ui::CreateUIObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* root = canvas->GetComponent<engine::ui::RectTransform>();
    engine::ui::RectTransform* rect = engine::ui::AddUIChild(root, "Currency");
    view = rect->gameObject()->AddComponent<CurrencyView>();
    view->currencyType = type;
    // The view's flag has the opposite sense: automatic = true stores false here.
    view->_dontUpdatedOnCurrencyChange = !automatic;
    view->currencyText =
        engine::ui::AddUIChild(rect, "Amount")->gameObject()->AddComponent<engine::ui::TextLabel>();
    view->_currencyIcon =
        engine::ui::AddUIChild(rect, "Icon")->gameObject()->AddComponent<engine::ui::Image>();
    app().world().EndConstruction();
  }
  std::string Shown() const { return view->currencyText->text(); }

  CurrencyService service;
  CurrencyView* view = nullptr;
};

TEST_F(CurrencyViewTest, AChangeCountsUpOverASecondThroughTheAmountsBetween) {
  Start(1000);
  EXPECT_EQ(Shown(), "1,000");
  PlayerData::AddMoney(3500);
  EXPECT_EQ(Shown(), "1,000") << "counting, not jumping";
  Seconds(0.5F);
  // The amount half way is not pinned, only that it lies strictly between 1000 and 1000 + 3500 =
  // 4500. The label has to match whatever the amount is at that moment.
  EXPECT_GT(view->currencyAmount, 1000);
  EXPECT_LT(view->currencyAmount, 4500);
  EXPECT_EQ(Shown(), engine::FormatN0(view->currencyAmount));
  Seconds(0.5F);
  EXPECT_EQ(Shown(), "4,500");
  EXPECT_EQ(view->IconPosition(), view->_currencyIcon->rectTransform());
}

TEST_F(CurrencyViewTest, ASecondChangeCountsOnFromTheAmountReached) {
  Start(0);
  PlayerData::AddMoney(1000);
  Seconds(0.3F);
  const int reached = view->currencyAmount;
  ASSERT_GT(reached, 0);
  ASSERT_LT(reached, 1000);
  PlayerData::RemoveMoney(600);  // now 400: the new count starts where the first stood
  Tick();
  // The 20 leaves room for the one frame the new count has already run; the amount reached may lie
  // on either side of 400, so the step can go up or down.
  EXPECT_LE(std::abs(view->currencyAmount - reached), 20) << "no jump back to 0 or on to 1000";
  Seconds(1.0F);
  EXPECT_EQ(Shown(), "400");
}

TEST_F(CurrencyViewTest, ACounterOfAnotherCurrencyOrWithoutAutomaticUpdatesKeepsItsAmount) {
  Start(250, CurrencyType::Puzzle);
  EXPECT_EQ(Shown(), "0") << "no puzzle currency is registered";
  PlayerData::AddMoney(100);
  Seconds(1.0F);
  EXPECT_EQ(Shown(), "0");

  // A second Start needs a fresh application, and it points `view` at the new counter.
  Recreate(DefaultOptions());
  Start(250, CurrencyType::Money, false);
  PlayerData::AddMoney(100);
  Seconds(1.0F);
  EXPECT_EQ(Shown(), "250") << "waits for its coins";
  // With automatic updates off, this call is what starts the count, from 250 to 250 + 100 = 350.
  view->UpdateCurrency(true);
  Seconds(1.0F);
  EXPECT_EQ(Shown(), "350");
}

TEST_F(CurrencyViewTest, AnInactiveCounterIgnoresUpdatesAndShowsTheAmountAtOnceWhenActive) {
  Start(10);
  view->gameObject()->SetActive(false);
  PlayerData::AddMoney(90);
  view->UpdateCurrency(false);
  Seconds(1.0F);
  EXPECT_EQ(Shown(), "10");
  view->gameObject()->SetActive(true);
  // No frame runs between activation and this check, so 10 + 90 = 100 is set directly and not
  // counted up to.
  EXPECT_EQ(Shown(), "100");

  PlayerData::AddMoney(900);
  Seconds(0.2F);
  view->gameObject()->SetActive(false);  // the count dies with it
  const std::string stopped = Shown();
  Seconds(1.0F);
  EXPECT_EQ(Shown(), stopped);
}

}  // namespace
}  // namespace tarn
