/*
 * Checks the menu's contacts button: its bonus badge, the confirmation it opens through the menu
 * hub, and its click listener while it is hidden and shown. Each test boots to the menu and takes
 * the button and hub from there.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/run/Linker.h"
#include "game/ui/menu/Contacts.h"
#include "game/ui/menu/MenuController.h"
#include "tarn_test/MenuBoot.h"

namespace tarn {
namespace {

class ContactsTest : public test::MenuBootFixture {
 protected:
  void SetUp() override {
    BootToMenu();
    contacts = engine::FindObjectOfType<Contacts>();
    ASSERT_NE(contacts, nullptr);
    hub = Linker::Instance()->MenuController.Get();
    ASSERT_NE(hub, nullptr);
  }
  bool BadgeShown() const { return contacts->firstLink->activeSelf(); }
  bool ConfirmShown() const { return hub->confirmPanel->activeSelf(); }

  Contacts* contacts = nullptr;
  MenuController* hub = nullptr;
};

TEST_F(ContactsTest, TheButtonAsksToOpenTheSocialChannelWithItsBadgeUntilTheBonusIsCollected) {
  EXPECT_EQ(contacts->gameObject()->name(), "ContactsBtn");
  EXPECT_EQ(contacts->link, hub->socialChannelLink);
  EXPECT_TRUE(BadgeShown());
  ASSERT_FALSE(ConfirmShown());
  contacts->button->Press();
  EXPECT_TRUE(ConfirmShown());

  // Following the link pays the bonus once; the badge goes when the button is next shown.
  hub->OpenUrl();
  EXPECT_TRUE(AdditionalParamsService::TelegramLink());
  // The badge is refreshed when the button is enabled, so it is switched off and on.
  contacts->gameObject()->SetActive(false);
  contacts->gameObject()->SetActive(true);
  EXPECT_FALSE(BadgeShown());

  // The collected bonus survives a restart. The old pointers don't, so the button is looked up
  // again.
  Restart();
  BootToMenu();
  contacts = engine::FindObjectOfType<Contacts>();
  ASSERT_NE(contacts, nullptr);
  Tick();
  EXPECT_FALSE(BadgeShown());
}

TEST_F(ContactsTest, HidingTheButtonTakesOnlyItsOwnListenerOff) {
  engine::ui::Button* button = contacts->button.Get();
  int sounds = 0;
  button->onClick.AddListener([&sounds] { ++sounds; });
  // Counts the button's own listener and the one just added. Hiding may remove one, hence before -
  // 1.
  const std::size_t before = button->onClick.runtimeListenerCount();

  // Several rounds would show listeners piling up.
  for (int round = 0; round < 3; ++round) {
    contacts->gameObject()->SetActive(false);
    EXPECT_EQ(button->onClick.runtimeListenerCount(), before - 1);
    contacts->gameObject()->SetActive(true);
  }
  EXPECT_EQ(button->onClick.runtimeListenerCount(), before);
  // One click: the other listener once, the confirmation opened.
  button->Press();
  EXPECT_EQ(sounds, 1);
  EXPECT_TRUE(ConfirmShown());
}

TEST_F(ContactsTest, WithoutTheHubAClickDoesNothing) {
  // Only the Linker's reference is cleared; the fixture's pointer still reads the panel.
  Linker::Instance()->MenuController = nullptr;
  contacts->Click();
  EXPECT_FALSE(ConfirmShown());
}

}  // namespace
}  // namespace tarn
