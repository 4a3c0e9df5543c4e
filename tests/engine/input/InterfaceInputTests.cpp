/*
 * Checks that simulated mouse, touch and key input reaches the interface and clicks a real button.
 * The fixture builds an event system and a canvas holding one button whose listener counts clicks,
 * then connects the input layer to them. Each test queues commands, runs enough frames for both
 * press and release, and compares the count.
 */
#include <gtest/gtest.h>

#include "engine/input/InterfaceInput.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// A button in the middle of the 1920 × 1080 screen, fed from the input layer.
class InterfaceInputTest : public test::AppFixture {
 protected:
  void SetUp() override {
    GameObject* es = GameObject::Create("EventSystem");
    events = es->AddComponent<ui::EventSystem>();
    es->AddComponent<ui::StandaloneInputModule>();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::GraphicRaycaster>();
    GameObject* go = GameObject::Create("Play");
    go->transform()->SetParent(canvas->transform(), false);
    go->AddComponent<ui::Image>();
    button = go->AddComponent<ui::Button>();
    button->onClick.AddListener([this] { ++clicks; });
    FeedInterfaceFromInput(app());
    // Runs one frame with the finished scene before any test queues input.
    Tick();
  }
  ui::EventSystem* events = nullptr;
  ui::Button* button = nullptr;
  int clicks = 0;
  VirtualInput input;
};

TEST_F(InterfaceInputTest, MouseAndTouchPressesClickWhatIsUnderThem) {
  input.MoveMouse({960.0F, 540.0F});
  input.Hold(KeyCode::Mouse0, 2);
  // The press lands in the first of these frames and the release in the third, and together they
  // make one click.
  Frames(3);
  EXPECT_EQ(clicks, 1);
  input.TapScreen(2, {970.0F, 530.0F});
  Frames(2);
  EXPECT_EQ(clicks, 2);
  input.TapScreen(2, {10.0F, 10.0F});  // beside the button
  Frames(2);
  EXPECT_EQ(clicks, 2);
}

TEST_F(InterfaceInputTest, SubmitPressesTheSelectedButton) {
  // Submit has no position, so the selection alone decides which button it presses.
  events->SetSelectedGameObject(button->gameObject());
  input.Tap(KeyCode::Return);
  Frames(2);
  EXPECT_EQ(clicks, 1);
  input.Tap(KeyCode::JoystickButton0);
  Frames(2);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace tarn::engine
