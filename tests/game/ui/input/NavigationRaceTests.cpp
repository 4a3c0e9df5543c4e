/*
 * Plays real race scenes with a keyboard or a pad and checks where the focus goes, which keys
 * still work and whether the car is blocked. Boot starts the game, loads the race, waits until it
 * runs and hooks counters to two HUD buttons; the tests then press keys and pad buttons through
 * helpers that let a few frames pass. What they compare is the state of ControllerNavigation,
 * GameplayInputGate and the screens, which must agree: a mode that opens a menu blocks the car,
 * and leaving it must give the block back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenView.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/drift/DriftSceneBuilder.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/ChatSystem.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/ui/input/ControllerNavigation.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputInstall.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

using engine::KeyCode;

// Fifty frames a second, so the frame counts below turn into time easily: 60 frames are 1.2 s.
constexpr float kDt = 0.02F;
constexpr int kSunset = 5;
constexpr int kAutumnDrift = 9;
constexpr int kPad = 0;

// Offline free roam on Sunset, played with a keyboard or a pad plugged in at start.
class NavigationRaceTest : public test::AppFixture {
 protected:
  void Boot(bool pad, int scene = kSunset) {
    // The profile and the pad are set before Start, because the start device is chosen there; the
    // TV profile makes it the gamepad, the desktop profile the keyboard.
    engine::DeviceProfile::Set(pad ? engine::DeviceProfileData::AndroidTv()
                                   : engine::DeviceProfileData::Desktop());
    if (pad) input.ConnectPad(kPad, "Tarn Pad", engine::At::Startup());
    // The boot scene's event system, kept for every scene.
    engine::SceneManager::RegisterScene(0, "Boot", [] {
      engine::GameObject* events = engine::GameObject::Create("EventSystem");
      events->AddComponent<engine::ui::EventSystem>();
      // Without this the event system would go with the boot scene when the race loads, and
      // nothing could hold the focus.
      engine::DontDestroyOnLoad(events);
    });
    InstallInputHooks(app());
    app().Start(0);
    test::PrepareOfflineHighwayRun(app(), kDt);
    DriftSceneBuilder::Register();
    engine::SceneManager::LoadScene(scene);
    Tarn_GamePlayHandler* handler = Linker::Instance()->Tarn_GamePlayHandler.Get();
    // Waits at most 300 frames, or 6 s, for the race to start, and not at all in a scene whose
    // Linker has no handler.
    for (int frame = 0; frame < 300 && handler != nullptr && !handler->IsGameStarted(); ++frame) Tick(kDt);
    Frames(60, kDt);  // the HUD is found and the pause button seen
    ui = Linker::Instance()->MainUIController.Get();
    hud = engine::FindObjectOfType<CarUiManager>(true);
    // A failed ASSERT leaves only Boot, not the test that called it, so each test checks Ready
    // before it uses these pointers.
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(hud, nullptr);
    // The counters sit on the buttons themselves, so a hotkey counts only if it really ends in a
    // click.
    hud->teleportBtn->onClick.AddListener([this] { ++teleports; });
    if (auto* mirror = hud->backSidecameraBtn->GetComponent<engine::ui::Button>())
      mirror->onClick.AddListener([this] { ++mirrors; });
  }
  bool Ready() const { return ui != nullptr && hud != nullptr; }
  // Taps the key while the other one, if given, is held down, and releases that one only after
  // three frames, so the tap is handled with the modifier still down.
  void Key(KeyCode key, KeyCode held = KeyCode::None) {
    if (held != KeyCode::None) input.Press(held);
    input.Tap(key);
    Frames(3, kDt);
    if (held != KeyCode::None) input.Release(held);
    Frames(1, kDt);
  }
  void Pad(int button) {
    // Held for one frame only; the frames after it let the navigation act and the screen follow.
    input.HoldPadButton(kPad, button, 1);
    Frames(3, kDt);
  }

  static std::string Focused() {
    const engine::GameObject* go = engine::ui::EventSystem::current()->currentSelectedGameObject();
    return go != nullptr ? go->name() : std::string("(none)");
  }
  // A result screen opened with the pad: its first focus plays again, and back presses
  // the main-menu button (counted here) and nothing else.
  void ExpectResultScreenPlayedWithThePad(engine::ui::Button* mainMenu) {
    ASSERT_NE(mainMenu, nullptr);
    int menus = 0;
    mainMenu->onClick.AddListener([&menus] { ++menus; });
    // 400 frames are 8 s; before the buttons unlock, the focus could not yet be on one of them.
    Frames(400, kDt);  // the lines slide in and the buttons unlock
    EXPECT_EQ(Focused(), "PlayAgainButton") << engine::ui::ScreenView::Render();
    Pad(ControllerNavigation::GamepadBack);
    // Exactly one click: none would mean that back was ignored, two that one press was handled
    // twice.
    EXPECT_EQ(menus, 1) << "back leaves by the main-menu button";
  }

  engine::VirtualInput input;
  MainUIController* ui = nullptr;
  CarUiManager* hud = nullptr;
  int teleports = 0;
  int mirrors = 0;
};

TEST_F(NavigationRaceTest, TabOpensTheTopMenuAndBlocksTheCarWhileOnlyTheTeleportKeyWorks) {
  Boot(false);
  ASSERT_TRUE(Ready());
  ASSERT_FALSE(GameplayInputGate::IsCarInputBlocked());
  // Tried first, while everything is closed, so that any reaction to Shift+Tab would show.
  Key(KeyCode::Tab, KeyCode::LeftShift);
  EXPECT_FALSE(ControllerNavigation::IsHudModeActive()) << "Shift+Tab does nothing";
  EXPECT_FALSE(ui->IsTopMenuOpen());

  Key(KeyCode::Tab);
  EXPECT_TRUE(ControllerNavigation::IsHudModeActive());
  EXPECT_TRUE(ui->IsTopMenuOpen());
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());
  const auto* selected = engine::ui::EventSystem::current()->currentSelectedGameObject();
  ASSERT_NE(selected, nullptr);
  EXPECT_TRUE(selected->transform()->IsChildOf(ui->TopMenuRect()->transform())) << selected->name();
  // M is the mirror's key and R the teleport's. Both are pressed with the menu open, and only the
  // teleport may count.
  Key(KeyCode::M);
  Key(KeyCode::R);
  EXPECT_EQ(mirrors, 0);
  EXPECT_EQ(teleports, 1);

  Key(KeyCode::Tab);
  EXPECT_FALSE(ControllerNavigation::IsHudModeActive());
  // The block is given back as soon as the mode ends, while the menu itself gets another 1.2 s to
  // slide away before it is checked.
  EXPECT_EQ(GameplayInputGate::blockers(), 0);
  Frames(60, kDt);  // the menu slides away
  EXPECT_FALSE(ui->IsTopMenuOpen());
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked());
  Key(KeyCode::M);
  EXPECT_EQ(mirrors, 1) << "driving again, every hotkey works";
}

TEST_F(NavigationRaceTest, AGamepadsOpenChatTakesTheFocusAndBlocksTheCarUntilButtonFiveOrBackClosesIt) {
  Boot(true);
  ASSERT_TRUE(Ready());
  ChatSystem* chat = Linker::Instance()->ChatSystem.Get();
  ASSERT_NE(chat, nullptr);
  // A starting point without focus shows that the selection found further down was made by opening
  // the chat.
  EXPECT_EQ(engine::ui::EventSystem::current()->currentSelectedGameObject(), nullptr)
      << "with the pause button tappable nothing is focused";
  chat->StatusChatPanel();
  Frames(3, kDt);
  ASSERT_TRUE(chat->IsChatOpen());
  EXPECT_TRUE(ControllerNavigation::IsChatModeActive());
  EXPECT_EQ(engine::ui::EventSystem::current()->currentSelectedGameObject(),
            chat->ChatInputField()->gameObject());
  // Editing would block the car through the text field alone; here the block comes with the chat
  // mode.
  EXPECT_FALSE(chat->ChatInputField()->isFocused()) << "focused, not editing";
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());

  Pad(5);
  EXPECT_FALSE(chat->IsChatOpen());
  Frames(2, kDt);
  EXPECT_FALSE(ControllerNavigation::IsChatModeActive());
  // A block left over from the chat mode would keep the car locked for good, so the count is
  // checked as well as the answer.
  EXPECT_EQ(GameplayInputGate::blockers(), 0);
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked());

  // Opened a second time so that back is tried from the same state as button 5, which also shows
  // that the mode can be entered again.
  chat->StatusChatPanel();
  Frames(3, kDt);
  ASSERT_TRUE(ControllerNavigation::IsChatModeActive());
  Pad(ControllerNavigation::GamepadBack);
  EXPECT_FALSE(chat->IsChatOpen()) << "back closes the chat too";
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked());
}

TEST_F(NavigationRaceTest, UnpluggingThePadPausesTheRaceAndClosesTheRaceMenuAtOnce) {
  Boot(true);
  ASSERT_TRUE(Ready());
  Pad(ControllerNavigation::HudModeButton);
  ASSERT_TRUE(ControllerNavigation::IsHudModeActive());
  ASSERT_TRUE(ui->IsTopMenuOpen());
  input.DisconnectPad(kPad);
  // 70 frames are 1.4 s, enough for one of those checks to fall after the unplugging.
  Frames(70, kDt);  // the tracker looks for pads once a second
  EXPECT_FALSE(ControllerNavigation::IsHudModeActive());
  EXPECT_FALSE(ui->IsTopMenuOpen()) << "closed at once, not slid away";
  EXPECT_TRUE(GameplayInputGate::IsPauseOpen());
  EXPECT_EQ(engine::Time::timeScale(), 0.0F) << "offline, the pause stops time";
}

TEST_F(NavigationRaceTest, DuringARaceBackAndStartPressThePauseButton) {
  Boot(true);
  ASSERT_TRUE(Ready());
  Pad(ControllerNavigation::StartButton);
  EXPECT_TRUE(GameplayInputGate::IsPauseOpen());
  Frames(10, kDt);
  // The pause panel must take the focus by itself; no direction was pressed on the pad.
  const auto* selected = engine::ui::EventSystem::current()->currentSelectedGameObject();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->name(), "ResumeButton");
  Pad(ControllerNavigation::GamepadBack);
  Frames(10, kDt);
  EXPECT_FALSE(GameplayInputGate::IsPauseOpen()) << "back pressed the pause panel's close";
  // The same button as before, now with the panel closed: back resumes from the pause and pauses
  // from the race.
  Pad(ControllerNavigation::GamepadBack);
  EXPECT_TRUE(GameplayInputGate::IsPauseOpen()) << "back pauses a running race";
}

TEST_F(NavigationRaceTest, TheRoadResultsFocusPlayingAgainAndBackLeavesForTheMenu) {
  Boot(true);
  ASSERT_TRUE(Ready());
  // Ends the run from code, so the test begins at the result screen without having to crash the
  // car.
  Linker::Instance()->Tarn_GamePlayHandler->ExitPlayerBtn(false);
  Tarn_UIGameOverPanel* results = Linker::Instance()->Tarn_UIGameOver.Get();
  ASSERT_NE(results, nullptr);
  ExpectResultScreenPlayedWithThePad(results->_mainMenuButton.Get());
}

TEST_F(NavigationRaceTest, TheDriftResultsFocusPlayingAgainAndBackLeavesForTheMenu) {
  Boot(true, kAutumnDrift);
  ASSERT_TRUE(Ready());
  DriftGameOverPanel* results = Linker::Instance()->DriftGameOverPanel.Get();
  ASSERT_NE(results, nullptr);
  ui->MainMenu();  // the pause menu's way out, which opens the drift results
  // The same helper as for the road results, so both result screens are held to the same first
  // focus and the same way back.
  ExpectResultScreenPlayedWithThePad(results->mainMenuButton.Get());
}

}  // namespace
}  // namespace tarn
