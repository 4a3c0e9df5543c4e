/*
 * Boots a fresh install to the main menu and reads the rendered screen as text: first the hub
 * under the connection panel, then the mode list after Play is pressed. Buttons are found by their
 * caption in the captured screen, and the order of the modes is judged by where their lines stand
 * in the text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenView.h"
#include "game/GameInstall.h"
#include "game/core/boot/MenuScene.h"
#include "game/scene/run/Linker.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/ui/menu/MenuController.h"
#include "tarn_test/MenuBoot.h"

namespace tarn {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class MainMenuBootTest : public test::MenuBootFixture {
 protected:
  // The caption must match in full, and the result is null when no such button is on screen.
  static engine::ui::Button* OnScreen(const std::string& caption) {
    for (const auto& element : engine::ui::ScreenView::Capture())
      if (element.kind == "Button" && element.text == caption && element.object)
        return element.object->GetComponent<engine::ui::Button>();
    return nullptr;
  }
};

TEST_F(MainMenuBootTest, AFreshInstallMeetsTheHubWithItsOwnedCarMoneyAndNickname) {
  BootToMenu();
  // The connection-failed panel of a boot without network is over the hub.
  const std::string screen = engine::ui::ScreenView::Render();
  // Each line is matched together with its line break, so extra text after the expected end would
  // fail.
  for (const char* line : {"[Button] Play (interactable) (covered) <PlayBtn>",
                           "[Button] Tuning (interactable) (covered) <TuningBtn>",
                           "[Button] Settings (interactable) (covered) <SettingsBtn>",
                           "[Button] Sprout ● (interactable) (covered) <Car_Rio>", "[Label] 5,000"})
    EXPECT_THAT(screen, HasSubstr(std::string(line) + "\n"));
  // The first and the last mark are the same one, so exactly one car is marked.
  EXPECT_EQ(screen.find("●"), screen.rfind("●")) << screen;
  // The number in the nickname is not fixed, so a pattern accepts any run of digits.
  EXPECT_TRUE(std::regex_search(
      screen, std::regex(R"(\[Button\] Player_[0-9]+ \(interactable\) \(covered\) <NicknameHolder>\n)")))
      << screen;
  EXPECT_EQ(engine::PlayerPrefs::GetString("SelectedCar"), "Rio");
  const MenuController* hub = Linker::Instance()->MenuController.Get();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->priceChangeNickname, 1000);

  // Play: the offered modes, the later drawn listed first, and none of the others.
  ASSERT_NE(OnScreen("Play"), nullptr);
  // Press acts on the button directly, so the panel covering it does not have to be closed first.
  OnScreen("Play")->Press();
  Tick();
  const std::string modes = engine::ui::ScreenView::Render();
  const auto online = modes.find("[Button] Online");
  const auto offline = modes.find("[Button] Offline");
  const auto career = modes.find("[Button] Career");
  // A missing entry gives npos, the largest value, so `offline < career` would pass if Career were
  // absent. With Career known to be there, the two comparisons below also prove that Offline and
  // Online are.
  ASSERT_NE(career, std::string::npos) << modes;
  EXPECT_LT(online, offline);
  EXPECT_LT(offline, career);
  // Chase and Patrol follow, drawn last and so listed first.
  const auto chase = modes.find("[Button] Chase");
  const auto patrol = modes.find("[Button] Patrol");
  ASSERT_NE(patrol, std::string::npos) << modes;
  // Together with the checks above, the full order is Patrol, Chase, Online, Offline, Career.
  EXPECT_LT(patrol, chase);
  EXPECT_LT(chase, online);
  EXPECT_THAT(modes, Not(HasSubstr("[Button] Play"))) << "the main panel is away";
}

}  // namespace
}  // namespace tarn
