/*
 * Covers several small services and widgets: the seven-day pop-up gate, the language dropdown, the
 * link button and the start of the localization package. The gate tests pass a fake handler and
 * count how often it is shown while sessions, owned cars and earlier openings vary. The widget
 * tests build objects from registered templates or by hand and watch what they do once they are
 * active. The localization test fires the remote configuration event itself and counts the
 * managers created.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/device/UrlOpener.h"
#include "engine/localization/Localization.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "game/core/boot/LanguageDropdown.h"
#include "game/core/boot/LocalizationInitializeService.h"
#include "game/core/connectivity/OpenLinkButton.h"
#include "game/core/services/SevenDayPopUpService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Records what the gate asks of the pop-up. The car key is a plain field so that a test can switch
// between an owned and an unowned car.
class FakeSevenDay : public SevenDayPopUpHandler {
 public:
  std::string carKey = "PoliceCarPremium";
  bool autoShowing = false;
  int shown = 0;
  std::string CarKey() const override { return carKey; }
  void SetAutoShowing(bool value) override { autoShowing = value; }
  void Show() override { ++shown; }
};

class SevenDayGateTest : public test::AppFixture {
 protected:
  SevenDayPopUpService service;
  FakeSevenDay handler;
  void SetUp() override {
    // One session is enough for the gate to open; with zero it refuses, as a later test shows.
    engine::PlayerPrefs::SetInt(std::string(FirebaseAnalytic::TotalSessionNumberKey), 1);
  }
};

TEST_F(SevenDayGateTest, OpensByItselfAtMostOncePerRun) {
  service.TryToShowPopUp(nullptr);
  // A null handler is ignored and does not use up the single opening, so the real handler can
  // still be shown next.
  EXPECT_FALSE(service.IsShowen);
  service.TryToShowPopUp(&handler);
  EXPECT_TRUE(service.IsShowen);
  EXPECT_TRUE(handler.autoShowing);
  EXPECT_EQ(handler.shown, 1);
  // Resetting this flag does not reopen the gate, so the service must remember the opening
  // separately from whether the pop-up is on screen.
  service.IsShowen = false;  // the pop-up closed: still not a second time today
  service.TryToShowPopUp(&handler);
  EXPECT_EQ(handler.shown, 1);
}

TEST_F(SevenDayGateTest, StaysClosedForAnOwnedCarOrTooFewSessions) {
  std::vector<std::string> asked;
  // Replaces the default ownership lookup and records the keys, which shows that the gate asks
  // about the handler's own car.
  service.IsCarOwned = [&](std::string_view key) {
    asked.emplace_back(key);
    return key == "PoliceCarPremium";
  };
  service.TryToShowPopUp(&handler);
  EXPECT_EQ(handler.shown, 0);
  EXPECT_EQ(asked, std::vector<std::string>{"PoliceCarPremium"});

  // An unowned car removes the first obstacle, leaving the session count of 0 as the sole reason
  // for the next refusal.
  handler.carKey = "Rio2";
  engine::PlayerPrefs::SetInt(std::string(FirebaseAnalytic::TotalSessionNumberKey), 0);
  service.TryToShowPopUp(&handler);
  EXPECT_EQ(handler.shown, 0);
  EXPECT_FALSE(service.IsShowen) << "a refused opening spends nothing";
  engine::PlayerPrefs::SetInt(std::string(FirebaseAnalytic::TotalSessionNumberKey), 1);
  service.TryToShowPopUp(&handler);
  EXPECT_EQ(handler.shown, 1);
}

TEST_F(SevenDayGateTest, AsksTheMenuOwnedCarListByDefault) {
  service.TryToShowPopUp(&handler);  // no menu yet: nothing counts as owned
  EXPECT_EQ(handler.shown, 1);

  // The first service has spent its opening, so a new one is needed to see a refusal caused by
  // ownership.
  SevenDayPopUpService fresh;
  FakeSevenDay other;
  engine::GameObject::Create("Cars")->AddComponent<CarsOpenController>()->AddCar("PoliceCarPremium");
  fresh.TryToShowPopUp(&other);
  EXPECT_EQ(other.shown, 0);
  // The same service opens now, since the refusal for the owned car did not use up its opening.
  other.carKey = "Bison";
  fresh.TryToShowPopUp(&other);
  EXPECT_EQ(other.shown, 1);
}

class WidgetTest : public test::AppFixture {};

TEST_F(WidgetTest, LanguageListKeepsTheSelectionWithinTheNewList) {
  const auto& languages = engine::Localization::LanguageNames();
  ASSERT_GE(languages.size(), 2U);
  struct Case {
    int before;
    int after;
  };
  const int last = static_cast<int>(languages.size()) - 1;
  // The middle case lies beyond the new list. With 10 languages, last is 9, the template holds 19
  // options with 14 selected, and the selection must come down to 9.
  const Case cases[] = {{1, 1}, {last + 5, last}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    // Registered anew in each pass, so the template carries that case's starting selection.
    engine::Resources::RegisterTemplate("[LanguageDropdown]", [&] {
      engine::GameObject* go = engine::GameObject::Create("Languages");
      auto* dropdown = go->AddComponent<engine::ui::Dropdown>();
      // Longer than the language list by nine entries, so that last + 5 is a valid selection
      // before the options are replaced.
      std::vector<std::string> many(static_cast<std::size_t>(last + 10), "x");
      dropdown->AddOptions(many);
      dropdown->SetValueWithoutNotify(c.before);
      go->AddComponent<LanguageDropdown>()->dropdown = dropdown;
      return go;
    });
    int notified = 0;
    engine::GameObject* go = engine::Instantiate(*engine::Resources::LoadTemplate("[LanguageDropdown]"));
    auto* dropdown = go->GetComponent<engine::ui::Dropdown>();
    dropdown->onValueChanged.AddListener([&](int) { ++notified; });
    ASSERT_EQ(dropdown->options().size(), languages.size());
    EXPECT_EQ(dropdown->options().front().text, languages.front());
    EXPECT_EQ(dropdown->value(), c.after);
    EXPECT_EQ(notified, 0);
  }
}

TEST_F(WidgetTest, LinkButtonOpensItsUrlOnlyWhileEnabled) {
  engine::UrlOpener::Clear();
  engine::GameObject* go = engine::GameObject::Create("Link");
  // Kept inactive while it is put together, so the link is not enabled before its address and
  // button are set.
  go->SetActive(false);
  go->AddComponent<engine::ui::Button>();
  auto* link = go->AddComponent<OpenLinkButton>();
  link->url = "https://tarn.example/privacy";
  // Fills in the button reference from the same object; without it there would be nothing to click
  // below.
  link->OnValidate();
  ASSERT_NE(link->button, nullptr);
  go->SetActive(true);
  link->button->onClick.Invoke();
  go->SetActive(false);
  // The click is sent to the button directly even though the object is inactive, so the link
  // itself must have stopped listening when it was disabled.
  link->button->onClick.Invoke();
  EXPECT_EQ(engine::UrlOpener::openedUrls(), std::vector<std::string>{"https://tarn.example/privacy"});
}

TEST_F(WidgetTest, TheLocalisationPackageStartsOnceAtRemoteCompletion) {
  engine::Resources::RegisterTemplate("[Localization]", [] {
    engine::GameObject* go = engine::GameObject::Create("Localization");
    go->AddComponent<engine::LocalizationManager>();
    return go;
  });
  LocalizationInitializeService service;
  service.Prepare();
  service.extendedLocalization = engine::Resources::LoadTemplate("[Localization]");
  service.Initialize();
  // Initialize only arms the service; nothing is created until remote configuration completes.
  EXPECT_EQ(engine::FindObjectOfType<engine::LocalizationManager>(), nullptr);
  RemoteConfigService::OnComplete().Invoke();
  // Completion can come more than once, and a repeat must not create a second manager.
  RemoteConfigService::OnComplete().Invoke();
  EXPECT_EQ(engine::FindObjectsOfType<engine::LocalizationManager>().size(), 1U);
  service.Dispose();
}

}  // namespace
}  // namespace tarn
