/*
 * Checks when car input is blocked, either by counted Block calls or by a text field being edited.
 * The gate is static, so Boot runs the real start-up, which installs its hooks and resets its
 * count. Its combined answer is cached for a frame, so the tests tick or call Block and Unblock to
 * have it worked out again.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "game/ui/GameplayInputGate.h"
#include "game/ui/InputInstall.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class GameplayInputGateTest : public test::AppFixture {
 protected:
  // The hooks are installed before Start, so that they take part in the start-up.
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
  // This call has no matching Block. If the count fell to -1, the next Block would only bring it
  // back to 0 and would not block.
  GameplayInputGate::Unblock();
  EXPECT_EQ(GameplayInputGate::blockers(), 0);
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked());  // re-evaluated within the frame
  GameplayInputGate::Block();
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());  // one block is enough again
}

TEST_F(GameplayInputGateTest, BlocksAreClearedAtStartUp) {
  // Two blocks are placed before start-up, as if left over from an earlier run, and Boot must
  // bring the count back to zero.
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

  // Selecting the field is not enough by itself; the gate answers to editing, which begins later
  // in the frame.
  events->SetSelectedGameObject(fieldObject);
  Tick();  // editing starts late in the frame of the selection
  ASSERT_TRUE(field->isFocused());
  Tick();
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());

  field->DeactivateInputField();                        // still selected, no longer editing
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());  // this frame's answer stands
  EXPECT_FALSE(GameplayInputGate::IsTextInputActive());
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
  fieldObject->AddComponent<engine::ui::InputField>();
  events->SetSelectedGameObject(fieldObject);
  // Editing starts late in the first frame, so the second gives the gate a frame with the field
  // already active.
  Frames(2);
  EXPECT_TRUE(GameplayInputGate::IsTextInputFocused());
  // No tick follows, so this query must see the cleared selection at once.
  events->SetSelectedGameObject(nullptr);
  EXPECT_FALSE(GameplayInputGate::IsTextInputFocused());
}

}  // namespace
}  // namespace tarn
