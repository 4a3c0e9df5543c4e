// The hidden menu's blocks in a booted game with the developer switch on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/devtools/carmenu/DebugCarMenu.h"
#include "game/devtools/developer/DeveloperObject.h"
#include "game/devtools/menu/HiddenMenu.h"
#include "game/devtools/switch/DeveloperSwitch.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarsOpenController.h"
#include "tarn_test/MenuBoot.h"

namespace tarn {
namespace {

// Each test boots to the menu, with or without the switch, and then reaches the blocks by pressing
// buttons found by their captions.
class HiddenMenuBlocksTest : public test::MenuBootFixture {
 protected:
  // The switch has to be on before the boot, which is when the Dev button is made. The window
  // builds its content over several frames, hence the wait after the press. A failed ASSERT leaves
  // only this helper, not the test that called it.
  void OpenMenu() {
    ASSERT_TRUE(DeveloperSwitch::Set(true));
    BootToMenu();
    engine::ui::Button* dev = Button("Dev");
    ASSERT_NE(dev, nullptr);
    dev->Press();
    Frames(8);
    ASSERT_TRUE(HiddenMenu::IsOpened());
  }
  // The caption must match in full, line break included. Buttons without a text are passed over,
  // and null means that no button matches.
  static engine::ui::Button* Button(const std::string& caption) {
    for (auto* button : engine::FindObjectsOfType<engine::ui::Button>())
      if (auto* text = button->gameObject()->GetComponentInChildren<engine::ui::Text>();
          text && text->text() == caption)
        return button;
    return nullptr;
  }
};

TEST_F(HiddenMenuBlocksTest, WithoutTheSwitchThereIsNoDevButtonAndNoDeveloperObject) {
  BootToMenu();
  EXPECT_EQ(Button("Dev"), nullptr);
  EXPECT_EQ(engine::GameObject::Find(DeveloperObject::NAME), nullptr);
  // The menu's root canvas is there even with the switch off; only the ways to open it are absent,
  // so no window exists.
  EXPECT_NE(HiddenMenu::RootCanvas(), nullptr);
  EXPECT_EQ(HiddenMenu::CurrentWindow(), nullptr);
}

TEST_F(HiddenMenuBlocksTest, WithTheSwitchDeveloperIsKeptWithItsPartsAndTheMenuShowsTheQuestPanel) {
  ASSERT_TRUE(DeveloperSwitch::Set(true));
  BootToMenu();
  Seconds(1.5F);
  engine::GameObject* developer = engine::GameObject::Find(DeveloperObject::NAME);
  ASSERT_NE(developer, nullptr);
  // Being in the scene that is never unloaded is what keeps the object across scene loads.
  EXPECT_EQ(developer->scene().handle, engine::SceneSystem::kDontDestroyOnLoadHandle);
  const DeveloperParts* parts = DeveloperObject::Parts();
  ASSERT_NE(parts, nullptr);
  EXPECT_EQ(parts->fpsLabel->gameObject()->name(), "FPSText");
  EXPECT_EQ(parts->trafficToggle->gameObject()->name(), "Traffic");
  // The car physics editor, closed: only its open button shows.
  EXPECT_NE(engine::GameObject::Find("OpenDebug"), nullptr);
  auto* editor = engine::FindObjectOfType<DebugCarMenu>();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->MainPanel.Get()->activeSelf());
  EXPECT_EQ(editor->DebugCanvas.Get()->gameObject()->name(), "DebugCanvas");
  EXPECT_NE(engine::GameObject::Find("QuestDeveloperPanel"), nullptr);
}

TEST_F(HiddenMenuBlocksTest, TheUtilityBlocksFillARowOfSevenAndOneOfTwoInLandscape) {
  OpenMenu();
  const HiddenMenu::HiddenWindow* window = HiddenMenu::CurrentWindow();
  ASSERT_NE(window, nullptr);
  engine::Transform* list = window->Rows()->transform();
  // Child 0 is the row with the close button, so the utility rows begin at index 1: nine widgets,
  // split as seven and two.
  ASSERT_EQ(list->childCount(), 3U);
  EXPECT_EQ(list->GetChild(1)->childCount(), 7U);
  EXPECT_EQ(list->GetChild(2)->childCount(), 2U);  // the clear button and the test overlay's toggle
  EXPECT_NE(Button("Clear Preference Store"), nullptr);
  EXPECT_NE(Button("Reset"), nullptr);  // the time panel below the rows
}

TEST_F(HiddenMenuBlocksTest, ChaseStarsCountFromTheStoreAndMoneyAddsItsAmount) {
  OpenMenu();
  ASSERT_NE(Button("Chase Stars\n0/25"), nullptr);
  // Each press changes the caption, so the button is looked up again by its new text: 0/25, 1/25,
  // then 2/25.
  for (int i = 0; i < 3; ++i)
    Button(i == 0 ? "Chase Stars\n0/25" : "Chase Stars\n" + std::to_string(i) + "/25")->Press();
  EXPECT_NE(Button("Chase Stars\n3/25"), nullptr);
  // The caption's count and the stored one must agree, since the block takes its number from this
  // key.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("CollectedStars"), 3);

  // Measured as a difference, so the test does not depend on how much money a new player starts
  // with.
  const int before = PlayerData::Money();
  Button("Money 5000000")->Press();
  EXPECT_EQ(PlayerData::Money(), before + 5000000);
}

TEST_F(HiddenMenuBlocksTest, UnlockAllCarsTwiceAddsNothingTheSecondTime) {
  OpenMenu();
  const std::size_t before = CarsOpenController::Instance()->PlayerCars.size();
  Button("Unlock All Cars")->Press();
  // A copy, not a reference: the second press is compared with the list as it stood after the
  // first. Equality covers order and length, so a car added twice would show.
  const std::vector<std::string> owned = CarsOpenController::Instance()->PlayerCars;
  EXPECT_GT(owned.size(), before);
  Button("Unlock All Cars")->Press();
  EXPECT_EQ(CarsOpenController::Instance()->PlayerCars, owned);
}

}  // namespace
}  // namespace tarn
