/*
 * Boots the game to its main menu as an Android TV with a pad, and uses pad buttons alone to close
 * a panel and press Play. After each press the test waits a second, then compares the focused
 * object and the screen drawn as text.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneManager.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScreenView.h"
#include "game/ui/input/ControllerNavigation.h"
#include "game/ui/input/UIFocusFrame.h"
#include "tarn_test/MenuBoot.h"

namespace tarn {
namespace {

using engine::VirtualInput;

constexpr int kPad = 0;
constexpr int kA = 0;
constexpr int kB = 1;

// The whole game on an Android TV with a pad, driven by pad buttons only.
class NavigationScreenTest : public test::MenuBootFixture {
 protected:
  void SetUp() override {
    // Profile and pad must be in place before BootToMenu, since the device is chosen at start-up.
    engine::DeviceProfile::Set(engine::DeviceProfileData::AndroidTv());
    input.ConnectPad(kPad, "Tarn Pad", engine::At::Startup());
  }
  static std::string Focused() {
    // Focused may be asked before an event system exists, so a missing one reads as no focus.
    const auto* events = engine::ui::EventSystem::current();
    const engine::GameObject* go = events != nullptr ? events->currentSelectedGameObject() : nullptr;
    return go != nullptr ? go->name() : std::string("(none)");
  }
  void Button(int button) {
    input.HoldPadButton(kPad, button, 2);
    Settle();
  }
  void Settle() { Seconds(1.0F); }

  VirtualInput input;
};

TEST_F(NavigationScreenTest, TheMainMenuIsPlayedWithThePad) {
  BootToMenu();
  Settle();
  // The connection-failed panel of an offline boot is on top; back closes it.
  const std::string first = Focused();
  Button(kB);
  Settle();
  EXPECT_EQ(Focused(), "PlayBtn") << first << "\n" << engine::ui::ScreenView::Render();
  // The line breaks at both ends pin the whole line, including the mark in front of the button.
  EXPECT_NE(engine::ui::ScreenView::Render().find("\n> [Button] Play (interactable) <PlayBtn>\n"),
            std::string::npos)
      << engine::ui::ScreenView::Render();
  Button(kA);
  EXPECT_NE(engine::ui::ScreenView::Render().find("[Button] Offline"), std::string::npos)
      << engine::ui::ScreenView::Render();
}

}  // namespace
}  // namespace tarn
