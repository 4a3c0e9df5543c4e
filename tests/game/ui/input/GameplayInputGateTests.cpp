/*
 * Checks when the gate reports car input as blocked: after Block calls, while a text field is
 * edited, and while a pause panel, settings screen or result screen is up. The gate is reached
 * through static calls, so its count of blocks outlives a scene, and start-up is what resets it.
 * IsCarInputBlocked works out its answer once a frame and repeats it until the next frame or the
 * next Block or Unblock. That is why the tests tick between changing the scene and asking again,
 * and leave the tick out where they want to see the held answer.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "game/scene/drift/DriftGameOverPanel.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/PausePanel.h"
#include "game/scene/run/Linker.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputInstall.h"
#include "game/ui/settings/SettingsController.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class GameplayInputGateTest : public test::AppFixture {
 protected:
  // The hooks go in before Start, so that start-up already runs with them;
  // BlocksAreClearedAtStartUp relies on the reset this brings. Scene 0 is empty, so nothing in it
  // can block the car.
  void Boot() {
    engine::SceneManager::RegisterScene(0, "Race", [] {});
    InstallInputHooks(app());
    app().Start(0);
  }
};

TEST_F(GameplayInputGateTest, OneBlockBlocksAndUnmatchedUnblocksStopAtZero) {
  Boot();
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked());
  GameplayInputGate::Block();
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());
  GameplayInputGate::Unblock();
  // This second Unblock has no Block to match. If the count went down to -1 here, the Block below
  // would only bring it back to 0 and the last check would fail.
  GameplayInputGate::Unblock();
  EXPECT_EQ(GameplayInputGate::blockers(), 0);
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked());  // re-evaluated within the frame
  GameplayInputGate::Block();
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());  // one block is enough again
}

TEST_F(GameplayInputGateTest, BlocksAreClearedAtStartUp) {
  // Two blocks are taken before the app starts, so a count of 0 after Boot can only come from the
  // reset at start-up, not from matching Unblock calls.
  GameplayInputGate::Block();
  GameplayInputGate::Block();
  Boot();
  EXPECT_EQ(GameplayInputGate::blockers(), 0);
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked());
}

TEST_F(GameplayInputGateTest, AnEditedTextFieldBlocksAndTheAnswerHoldsForTheFrame) {
  Boot();
  auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  engine::GameObject* fieldObject = engine::GameObject::Create("ChatInput");
  auto* field = fieldObject->AddComponent<engine::ui::TextInputField>();
  Tick();
  EXPECT_FALSE(GameplayInputGate::IsTextInputActive());

  events->SetSelectedGameObject(fieldObject);
  Tick();  // editing starts late in the frame of the selection
  ASSERT_TRUE(field->isFocused());
  // Editing began late in the previous frame, so one more frame is needed before the gate's answer
  // is certain to include it.
  Tick();
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());

  // From here the two questions differ within one frame: IsCarInputBlocked repeats what it found
  // above, while IsTextInputActive looks at the field again and already says no.
  field->DeactivateInputField();                        // still selected, no longer editing
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());  // this frame's answer stands
  EXPECT_FALSE(GameplayInputGate::IsTextInputActive());
  // The pair leaves the count at 0, as it was; its only effect here is that the next question is
  // worked out anew.
  GameplayInputGate::Block();
  GameplayInputGate::Unblock();
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked());  // Block and Unblock drop the cached answer
  Tick();
  EXPECT_EQ(events->currentSelectedGameObject(), fieldObject);
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked());
}

TEST_F(GameplayInputGateTest, TheEnginesOwnTextFieldCountsToo) {
  Boot();
  auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  engine::GameObject* fieldObject = engine::GameObject::Create("Nickname");
  // This is InputField, not the TextInputField of the test above, so the gate has to recognise
  // both component types.
  fieldObject->AddComponent<engine::ui::InputField>();
  Tick();  // the controller navigation's first look, which would drop a selection on no canvas
  events->SetSelectedGameObject(fieldObject);
  Frames(2);
  EXPECT_TRUE(GameplayInputGate::IsTextInputFocused());
  // No tick follows: IsTextInputFocused was already asked in this frame and must still notice that
  // the selection is gone.
  events->SetSelectedGameObject(nullptr);
  EXPECT_FALSE(GameplayInputGate::IsTextInputFocused());
}

// What a race scene has up, as the gate's screen checks see it.
struct Screens {
  const char* name;
  int pauseChildren = 0;  // children under the pause panel's object (-1: no pause panel)
  // Applies to the last child only; the others stay hidden.
  bool pauseChildActive = false;
  bool settings = false;  // a settings screen with one inner canvas group
  bool settingsActive = true;
  bool innerInteractable = false;
  // The group on the settings object itself, which must not count as an open screen; only a group
  // further down does.
  bool ownGroupInteractable = false;
  bool driftResult = false;
  bool mainUIHidden = false;
  // The expected answer of IsCarInputBlocked for this row.
  bool blocked = false;
};

void BuildScreens(const Screens& c) {
  engine::World& world = engine::Application::Require().world();
  // Objects, parents and active flags are all set up between this call and EndConstruction, so the
  // scene is complete when construction ends.
  world.BeginConstruction();
  engine::GameObject::Create("Linker")->AddComponent<Linker>();
  engine::GameObject::Create("MainUI")->AddComponent<MainUIController>();
  if (c.pauseChildren >= 0) {
    engine::GameObject* pause = engine::GameObject::Create("PausePanel");
    pause->AddComponent<PausePanel>();
    for (int i = 0; i < c.pauseChildren; ++i) {
      engine::GameObject* child = engine::GameObject::Create("Page" + std::to_string(i));
      child->transform()->SetParent(pause->transform(), false);
      // With two children, page 0 is hidden and page 1 is shown, so a gate that looked only at the
      // first child would miss the open panel.
      child->SetActive(c.pauseChildActive && i == c.pauseChildren - 1);
    }
  }
  if (c.settings) {
    engine::GameObject* root = engine::GameObject::Create("Settings");
    root->AddComponent<engine::ui::CanvasGroup>()->SetInteractable(c.ownGroupInteractable);
    root->AddComponent<SettingsController>();
    engine::GameObject* page = engine::GameObject::Create("Page");
    page->transform()->SetParent(root->transform(), false);
    // The inner group sits two levels below the settings object, under a page without a group, so
    // a search of the direct children alone would not find it.
    engine::GameObject* inner = engine::GameObject::Create("Panel");
    inner->transform()->SetParent(page->transform(), false);
    inner->AddComponent<engine::ui::CanvasGroup>()->SetInteractable(c.innerInteractable);
    root->SetActive(c.settingsActive);
  }
  // Created in every case but shown only by OpenResults, so the panel merely existing must not
  // block the car.
  engine::GameObject::Create("DriftResults")->AddComponent<DriftGameOverPanel>();
  world.EndConstruction();
}

// The result screens open once the scene runs.
void OpenResults(const Screens& c) {
  if (c.driftResult) engine::FindObjectOfType<DriftGameOverPanel>()->Show();
  if (c.mainUIHidden) Linker::Instance()->MainUIController->HideMainUI();
}

TEST_F(GameplayInputGateTest, EachOpenScreenBlocksAndEachClosedOneDoesNot) {
  // name, pause children, a child active, settings, settings active, inner group
  // interactable, own group interactable, drift result, main UI hidden, blocked
  const Screens cases[] = {
      {"nothing up", -1, false, false, true, false, false, false, false, false},
      {"pause panel with an active child", 2, true, false, true, false, false, false, false, true},
      {"pause panel with every child hidden", 2, false, false, true, false, false, false, false, false},
      {"pause panel without children", 0, false, false, true, false, false, false, false, false},
      {"settings with an interactable inner group", -1, false, true, true, true, false, false, false, true},
      {"settings shown but not interactable", -1, false, true, true, false, false, false, false, false},
      {"settings inactive with an interactable group", -1, false, true, false, true, false, false, false,
       false},
      {"only the settings' own group interactable", -1, false, true, true, false, true, false, false, false},
      {"drift result shown", -1, false, false, true, false, false, true, false, true},
      {"main UI hidden behind an end screen", -1, false, false, true, false, false, false, true, true},
  };
  // Scene 0 belongs to Boot, so the cases take the numbers from 1 up.
  int index = 1;
  for (const Screens& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SceneManager::RegisterScene(index, c.name, [c] { BuildScreens(c); });
    // The app starts once, on the first pass; later cases register and load their scenes while it
    // runs.
    if (index == 1) Boot();
    engine::SceneManager::LoadScene(index++);
    Tick();
    OpenResults(c);
    // Gives the gate a new frame after the result screens have opened, so no answer from before
    // can be repeated.
    Tick();
    EXPECT_EQ(GameplayInputGate::IsCarInputBlocked(), c.blocked);
    // A result screen blocks without being a menu: for the drift result, blocked is true but there
    // are no pause children and no settings, so IsMenuOpen must be false.
    EXPECT_EQ(GameplayInputGate::IsMenuOpen(), c.blocked && (c.pauseChildren > 0 || c.settings));
    EXPECT_EQ(GameplayInputGate::IsResultScreenShown(), c.driftResult || c.mainUIHidden);
  }
}

TEST_F(GameplayInputGateTest, APauseOpenedMidFrameBlocksFromTheNextFramesQuestionOn) {
  const Screens closed{"closed", 1, false, false, true, false, false, false, false, false};
  engine::SceneManager::RegisterScene(1, "Race", [closed] { BuildScreens(closed); });
  Boot();
  engine::SceneManager::LoadScene(1);
  Tick();
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked());
  PausePanel* pause = nullptr;
  ASSERT_TRUE(MainUIController::TryGetElement(pause));
  // The page is switched on directly, without a call to Block, so nothing drops the answer already
  // given in this frame.
  pause->transform()->children()[0]->gameObject()->SetActive(true);
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked()) << "this frame's answer stands";
  Tick();
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());
}

}  // namespace
}  // namespace tarn
