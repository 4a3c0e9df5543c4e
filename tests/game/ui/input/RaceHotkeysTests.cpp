/*
 * Checks how race hotkeys find the driving HUD and which of its buttons they press. The first
 * fixture counts calls of a finder while time moves in quarter-second frames, which shows the
 * search interval and what a scene change does to it. The second builds a HUD with real buttons,
 * sends keys through a virtual input and reads counters or panel states afterwards. Both boot into
 * a menu scene without a HUD. Input needs a few frames to take effect, so expectations come after
 * those.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/ChatSystem.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/OnlineRoomInfoPanel.h"
#include "game/scene/hud/RoomPanelsBuilder.h"
#include "game/scene/run/Linker.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/input/InputInstall.h"
#include "game/ui/input/RaceHotkeys.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// An empty component is enough, since the finder returns a plain engine::Component and these tests
// look just at which object was found.
class DrivingHud : public engine::Component {};

// A quarter is exact in binary floating point, so eight frames add up to exactly 2.0 and the edges
// of the search interval aren't blurred by rounding.
constexpr float kQuarter = 0.25F;

class RaceHotkeysTest : public test::AppFixture {
 protected:
  // Scene 0 has no HUD; scene 1 has one.
  void Boot(engine::DeviceProfileData profile) {
    engine::DeviceProfile::Set(std::move(profile));
    engine::SceneManager::RegisterScene(0, "Menu", [] {});
    engine::SceneManager::RegisterScene(
        1, "Race", [] { engine::GameObject::Create("HUD")->AddComponent<DrivingHud>(); });
    InstallInputHooks(app());
    // Counts a search whether or not it finds anything; the counter is how the tests see the
    // timing.
    RaceHotkeys::SetHudFinder([this]() -> engine::Component* {
      ++searches;
      return engine::FindObjectOfType<DrivingHud>();
    });
    app().Start(0);
    // Taken once after the start. The object outlives scene changes, so the tests go on using this
    // pointer after LoadScene.
    hotkeys = engine::GameObject::Find("RaceHotkeys")->GetComponent<RaceHotkeys>();
  }
  // Runs n frames of 0.25 s, so 20 of them are 5 s.
  void Quarters(int n) {
    for (int i = 0; i < n; ++i) Tick(kQuarter);
  }

  RaceHotkeys* hotkeys = nullptr;
  int searches = 0;
};

// Five seconds in a scene that has a HUD would cover several searches with a keyboard; on a phone
// the finder isn't called at all.
TEST_F(RaceHotkeysTest, OnATouchDeviceTheHudIsNeverSought) {
  Boot(engine::DeviceProfileData::Phone());
  engine::SceneManager::LoadScene(1);
  Quarters(20);
  EXPECT_EQ(searches, 0);
  EXPECT_EQ(hotkeys->hud(), nullptr);
}

// Searches fall at t = 0.25, 2.25 and 4.25. The interval runs from the last search, not from the
// moment a HUD appears or is lost.
TEST_F(RaceHotkeysTest, TheHudIsSoughtEveryTwoSecondsUntilFound) {
  Boot(engine::DeviceProfileData::PhoneWithKeyboard());
  Quarters(1);  // t = 0.25: the first search
  EXPECT_EQ(searches, 1);
  // Only 1.75 s have passed since the first search, so none is due yet.
  Quarters(7);  // t = 2.0
  EXPECT_EQ(searches, 1);
  Quarters(1);  // t = 2.25
  EXPECT_EQ(searches, 2);

  // Created right after the search at 2.25, so it stays unnoticed until the next one at 4.25.
  auto* hud = engine::GameObject::Create("HUD")->AddComponent<DrivingHud>();
  Quarters(8);  // found at t = 4.25
  EXPECT_EQ(searches, 3);
  EXPECT_EQ(hotkeys->hud(), hud);
  // With a HUD in hand no further search is made.
  Quarters(2);
  EXPECT_EQ(searches, 3);

  engine::Destroy(hud->gameObject());
  Quarters(1);  // t = 5.0: gone, but the next search waits for t = 6.25
  EXPECT_EQ(hotkeys->hud(), nullptr);
  // Brings the time to 6.0, a quarter short of 4.25 + 2.
  Quarters(4);
  EXPECT_EQ(searches, 3);
  Quarters(1);
  EXPECT_EQ(searches, 4);
}

TEST_F(RaceHotkeysTest, ASceneChangeForgetsTheHudAndSearchesAtOnce) {
  Boot(engine::DeviceProfileData::Desktop());
  Quarters(1);
  EXPECT_EQ(searches, 1);
  // By the interval alone the next search would come at t = 2.25. The scene change brings it
  // forward to the next frame, at t = 0.5.
  engine::SceneManager::LoadScene(1);
  Quarters(1);
  EXPECT_EQ(searches, 2);
  DrivingHud* first = engine::FindObjectOfType<DrivingHud>();
  ASSERT_EQ(hotkeys->hud(), first);
  // The id is copied because the next load destroys this object, and its address could be given to
  // the new HUD.
  const auto firstId = first->GetInstanceID();

  engine::SceneManager::LoadScene(1);  // the race restarts
  // Checked before any frame has run: the load itself drops the old HUD, so no stale pointer is
  // left in between.
  EXPECT_EQ(hotkeys->hud(), nullptr);
  Quarters(1);
  EXPECT_EQ(searches, 3);
  ASSERT_NE(hotkeys->hud(), nullptr);
  EXPECT_NE(hotkeys->hud()->GetInstanceID(), firstId);
}

// Starts by hand because Boot() would set a finder. Twelve quarters are 3 s, long enough for the
// searches at 0.25 and 2.25, and the HUD is there from the start.
TEST_F(RaceHotkeysTest, WithoutAFinderNothingIsFound) {
  engine::SceneManager::RegisterScene(0, "Race",
                                      [] { engine::GameObject::Create("HUD")->AddComponent<DrivingHud>(); });
  InstallInputHooks(app());
  app().Start(0);
  Quarters(12);
  EXPECT_EQ(engine::GameObject::Find("RaceHotkeys")->GetComponent<RaceHotkeys>()->hud(), nullptr);
}

// A driving HUD: the rear-view button on the bar, the teleport button inside the
// closed top menu, and the top menu's slider button.
struct HudScene {
  int mirrorPresses = 0;
  int teleports = 0;
  engine::ui::Button* teleport = nullptr;
  engine::ui::CanvasGroup* barGroup = nullptr;
  engine::GameObject* slider = nullptr;

  void Build() {
    engine::World& world = engine::Application::Require().world();
    // The objects are made and wired to each other between this call and EndConstruction, so a new
    // part of the HUD belongs before that call.
    world.BeginConstruction();
    engine::GameObject::Create("Linker")->AddComponent<Linker>();
    engine::GameObject* root = engine::ui::CreateUIObject("HUD");
    UiBuilder::AddCanvas(root, 1);
    auto* rootRect = root->GetComponent<engine::ui::RectTransform>();
    auto* mainUI = root->AddComponent<MainUIController>();
    auto* hud = root->AddComponent<CarUiManager>();
    hud->mainUIController = mainUI;
    engine::ui::RectTransform* bar = UiBuilder::Stretched(rootRect, "Bar");
    barGroup = bar->gameObject()->AddComponent<engine::ui::CanvasGroup>();
    engine::ui::Button* mirror =
        UiBuilder::AddButton(bar, "BackSideCamera", "Mirror", "", {1, 0}, {-100, 100}, {100, 100});
    // The listeners keep a pointer to this struct, so it must stay in place while the buttons
    // live. The fixture holds it as a member.
    mirror->onClick.AddListener([this] { ++mirrorPresses; });
    hud->backSidecameraBtn = mirror->gameObject();
    engine::ui::RectTransform* menu = UiBuilder::Child(rootRect, "TopMenu", {0.5F, 1}, {0, 105}, {1200, 210});
    mainUI->topMenu = menu->gameObject()->AddComponent<engine::ui::Image>();
    engine::ui::RectTransform* row = UiBuilder::Stretched(menu, "Row");
    teleport = UiBuilder::AddButton(row, "Teleport", "Teleport", "", {0.5F, 0.5F}, {0, 0}, {200, 100});
    teleport->onClick.AddListener([this] { ++teleports; });
    hud->teleportBtn = teleport;
    // The teleport button itself stays active and interactable; just its parent is off. That is
    // the state the R key has to cope with.
    menu->gameObject()->SetActive(false);  // the top menu is closed
    engine::ui::Button* sliderButton =
        UiBuilder::AddButton(rootRect, "TopSlider", "v", "", {0.5F, 1}, {0, -40}, {120, 80});
    slider = sliderButton->gameObject();
    hud->topSliderBtn = slider->GetComponent<engine::ui::RectTransform>();
    // The room's buttons and panels, as every gameplay scene has them.
    hud->chatBtn =
        UiBuilder::AddButton(rootRect, "Chat", "Chat", "", {0.5F, 1}, {-300, -40}, {100, 80})->gameObject();
    hud->playerListBtn =
        UiBuilder::AddButton(rootRect, "Players", "Players", "", {0.5F, 1}, {300, -40}, {100, 80})
            ->gameObject();
    RoomPanelsBuilder::AddRoomLists(*mainUI);
    chat = RoomPanelsBuilder::AddChat(*root, *mainUI, hud);
    players = mainUI->onlineRoomInfoPanel.Get();
    world.EndConstruction();
  }
  ChatSystem* chat = nullptr;
  OnlineRoomInfoPanel* players = nullptr;
};

class RaceHotkeysHudTest : public test::AppFixture {
 protected:
  void Boot(engine::DeviceProfileData profile) {
    engine::DeviceProfile::Set(std::move(profile));
    engine::SceneManager::RegisterScene(0, "Menu", [] {});
    engine::SceneManager::RegisterScene(1, "Race", [this] { scene.Build(); });
    InstallInputHooks(app());
    app().Start(0);
    // The HUD is built by this load, and the frame after it lets the hotkeys take notice before
    // the first key.
    engine::SceneManager::LoadScene(1);
    Tick(kQuarter);
    input = engine::VirtualInput(app());
  }
  // Two frames pass after the tap, so the press has been handled when the counters are read.
  void Key(engine::KeyCode key) {
    input.Tap(key);
    Frames(2, kQuarter);
  }

  HudScene scene;
  engine::VirtualInput input;
};

TEST_F(RaceHotkeysHudTest, WithAKeyboardMPressesTheRearViewAndRTeleportsWithTheTopMenuClosed) {
  Boot(engine::DeviceProfileData::Desktop());
  Key(engine::KeyCode::M);
  EXPECT_EQ(scene.mirrorPresses, 1);
  Key(engine::KeyCode::R);
  EXPECT_EQ(scene.teleports, 1) << "the button sits in the closed top menu";
  // Both joystick buttons are tapped before the same frames, and each counter goes from 1 to 2.
  input.Tap(engine::KeyCode::JoystickButton3);
  input.Tap(engine::KeyCode::JoystickButton8);
  Frames(2, kQuarter);
  EXPECT_EQ(scene.mirrorPresses, 2);
  EXPECT_EQ(scene.teleports, 2);
}

TEST_F(RaceHotkeysHudTest, OnTouchNeitherKeyWorks) {
  Boot(engine::DeviceProfileData::Phone());
  input.TouchBegin(0, {300.0F, 300.0F});  // a finger on the screen: the device stays touch
  Frames(2, kQuarter);
  Key(engine::KeyCode::M);
  Key(engine::KeyCode::R);
  EXPECT_EQ(scene.mirrorPresses, 0);
  EXPECT_EQ(scene.teleports, 0);
  // The key presses must not turn the device into a keyboard one while the finger is still down.
  EXPECT_EQ(InputDeviceTracker::Current(), InputDeviceType::Touch);
}

TEST_F(RaceHotkeysHudTest, AButtonNoPlayerCouldPressIsNotPressed) {
  Boot(engine::DeviceProfileData::Desktop());
  // One way to make a button unreachable, the way back, and which of the two keys should still
  // work meanwhile.
  struct Case {
    const char* name;
    std::function<void(HudScene&)> spoil;
    std::function<void(HudScene&)> mend;
    bool mirror, teleport;
  };
  // An alpha of 0.01 counts as hidden although it isn't zero. Teleport isn't on the bar, so R
  // still works there. It can be reached only through the top-menu button, so hiding that one
  // stops R.
  const Case cases[] = {
      {"bar faded out", [](HudScene& s) { s.barGroup->SetAlpha(0.01F); },
       [](HudScene& s) { s.barGroup->SetAlpha(1.0F); }, false, true},
      {"teleport not interactable", [](HudScene& s) { s.teleport->SetInteractable(false); },
       [](HudScene& s) { s.teleport->SetInteractable(true); }, true, false},
      {"top-menu button hidden", [](HudScene& s) { s.slider->SetActive(false); },
       [](HudScene& s) { s.slider->SetActive(true); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters run on through all cases, so each case compares the difference and not the
    // total.
    const int mirrors = scene.mirrorPresses, teleports = scene.teleports;
    c.spoil(scene);
    Key(engine::KeyCode::M);
    Key(engine::KeyCode::R);
    EXPECT_EQ(scene.mirrorPresses - mirrors, c.mirror ? 1 : 0);
    EXPECT_EQ(scene.teleports - teleports, c.teleport ? 1 : 0);
    // Undone before the next case, which would otherwise start with two faults and fail for the
    // wrong reason.
    c.mend(scene);
  }
}

TEST_F(RaceHotkeysHudTest, NothingIsPressedWhileCarInputIsBlocked) {
  Boot(engine::DeviceProfileData::Desktop());
  GameplayInputGate::Block();
  Key(engine::KeyCode::M);
  Key(engine::KeyCode::R);
  EXPECT_EQ(scene.mirrorPresses, 0);
  EXPECT_EQ(scene.teleports, 0);
  GameplayInputGate::Unblock();
  // The count becomes 1 and not 2: the M pressed during the block was dropped, not kept for later.
  Key(engine::KeyCode::M);
  EXPECT_EQ(scene.mirrorPresses, 1);
}

TEST_F(RaceHotkeysHudTest, PTogglesThePlayersListAndTOpensTheChatThenFocusesItsFieldOnceReleased) {
  // Set before Boot(), since the scene with the room's buttons is built in there.
  AdditionalParamsService::SetItsOnline(true);  // the room's buttons are shown online only
  Boot(engine::DeviceProfileData::Desktop());
  ASSERT_FALSE(scene.players->IsShown());
  Key(engine::KeyCode::P);
  EXPECT_TRUE(scene.players->IsShown()) << "P pressed the players button";
  // This joystick button acts like P: the list opened by the key is closed by it.
  input.Tap(engine::KeyCode::JoystickButton11);
  Frames(2, kQuarter);
  EXPECT_FALSE(scene.players->IsShown()) << "the shown list closes";

  engine::ui::InputFieldBase* field = scene.chat->ChatInputField();
  // Pressed and not tapped, so that T is still down while the chat opens and the field can be seen
  // waiting.
  input.Press(engine::KeyCode::T);
  Frames(2, kQuarter);
  EXPECT_TRUE(scene.chat->IsChatOpen()) << "T opened the chat by its button";
  EXPECT_FALSE(field->isFocused()) << "not while T is held: it would be typed";
  input.Release(engine::KeyCode::T);
  Frames(3, kQuarter);
  EXPECT_TRUE(field->isFocused());
  // Takes the focus away, so the focus seen further down can only come from the second T.
  field->DeactivateInputField();
  Frames(1, kQuarter);
  Key(engine::KeyCode::T);
  Frames(2, kQuarter);
  EXPECT_TRUE(scene.chat->IsChatOpen()) << "T on an open chat only focuses it";
  EXPECT_TRUE(field->isFocused());
  field->DeactivateInputField();
  Frames(1, kQuarter);
  // Unlike T, this button presses the chat button whether the chat is open or not, so here it
  // closes it.
  input.Tap(engine::KeyCode::JoystickButton5);
  Frames(2, kQuarter);
  EXPECT_FALSE(scene.chat->IsChatOpen()) << "joystick button 5 presses the chat button";
}

}  // namespace
}  // namespace tarn
