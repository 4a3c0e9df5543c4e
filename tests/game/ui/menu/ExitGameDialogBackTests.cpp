/*
 * Boots the whole game to its menu and presses back three times, once with a pad and once by
 * touch. The first press clears the connection panel, the second opens the exit dialog and the
 * third closes it without quitting. Boot records which device is in use, and Back sends its press
 * through that one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScreenView.h"
#include "game/ui/menu/ExitGameDialog.h"
#include "tarn_test/MenuBoot.h"

namespace tarn {
namespace {

constexpr int kPad = 0;
constexpr int kB = 1;

// The whole game, offline, in German; back is the pad's B or the Android back key.
class ExitGameDialogBackTest : public test::MenuBootFixture {
 protected:
  // Restart replaces the application, so the virtual input is bound again to the new one. The
  // profile, the pad and the stored language all go in before BootToMenu, so the game starts up
  // with them.
  void Boot(bool gamepad) {
    Restart();
    input = engine::VirtualInput(app());
    engine::DeviceProfile::Set(gamepad ? engine::DeviceProfileData::AndroidTv()
                                       : engine::DeviceProfileData::Phone());
    if (gamepad) input.ConnectPad(kPad, "Tarn Pad", engine::At::Startup());
    gamepad_ = gamepad;
    engine::PlayerPrefs::SetInt("Language", 5);
    BootToMenu();
    Seconds(1.0F);
  }
  void Back() {
    if (gamepad_) {
      input.HoldPadButton(kPad, kB, 2);
    } else {
      input.Tap(engine::KeyCode::Escape);
    }
    // Gives the panel or dialog time to react before the test looks at the screen.
    Seconds(1.0F);
  }
  static std::string Selected() {
    const auto* events = engine::ui::EventSystem::current();
    // Having no event system and having nothing selected both read as "(none)", so the touch case
    // can be compared as plain text.
    const engine::GameObject* go = events != nullptr ? events->currentSelectedGameObject() : nullptr;
    return go != nullptr ? go->name() : std::string("(none)");
  }
  // Counts the view objects themselves, which would reveal a second dialog that IsOpen alone
  // cannot tell apart from the first.
  static int Dialogs() { return static_cast<int>(engine::FindObjectsOfType<ExitGameDialogView>().size()); }

  engine::VirtualInput input;

 private:
  bool gamepad_ = false;
};

TEST_F(ExitGameDialogBackTest, BackInAnEmptyMainMenuAsksOnceWithNoPreselectedForThePad) {
  struct Case {
    const char* name;
    bool gamepad;
    const char* selected;
  };
  // A pad needs a selected button to act on, and it starts on No, so a hasty confirm does not quit
  // the game.
  const Case cases[] = {{"gamepad", true, "NoBtn"}, {"touch", false, "(none)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.gamepad);
    // The offline boot's connection panel goes first; the dialog only once nothing is left.
    Back();
    ASSERT_FALSE(ExitGameDialog::IsOpen()) << engine::ui::ScreenView::Render();
    Back();
    ASSERT_TRUE(ExitGameDialog::IsOpen()) << engine::ui::ScreenView::Render();
    EXPECT_EQ(Dialogs(), 1);
    const std::string screen = engine::ui::ScreenView::Render();
    for (const char* line : {"[Label] Spiel beenden?", "[Button] Ja (interactable) <YesBtn>"})
      EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    EXPECT_NE(screen.find("[Button] Nein (interactable) <NoBtn>"), std::string::npos) << screen;
    EXPECT_EQ(Selected(), c.selected);
    // Back with the dialog open closes it rather than opening another.
    Back();
    EXPECT_FALSE(ExitGameDialog::IsOpen()) << engine::ui::ScreenView::Render();
    EXPECT_FALSE(app().quitRequested());
  }
}

}  // namespace
}  // namespace tarn
