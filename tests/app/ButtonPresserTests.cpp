#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ButtonPresser.h"
#include "engine/input/InterfaceInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tarn_test/AppFixture.h"

namespace tarn::app {
namespace {

using engine::GameObject;
using engine::ui::RectTransform;

// A canvas on the 1920 x 1080 screen with a control for each way a press can fail.
class ButtonPresserTest : public test::AppFixture {
 protected:
  void SetUp() override {
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<engine::ui::EventSystem>();
    events->AddComponent<engine::ui::StandaloneInputModule>();
    engine::FeedInterfaceFromInput(app());
    GameObject* root = engine::ui::CreateUIObject("Canvas");
    root->AddComponent<engine::ui::Canvas>();
    root->AddComponent<engine::ui::GraphicRaycaster>();
    canvas = root->GetComponent<RectTransform>();

    play = AddButton(canvas, "PlayBtn", "Play", {-600.0F, 300.0F});
    AddButton(canvas, "LockedBtn", "Locked", {-300.0F, 300.0F})->SetInteractable(false);
    RectTransform* hidden = engine::ui::AddUIChild(canvas, "HiddenPanel");
    AddButton(hidden, "HiddenBtn", "Hidden", {0.0F, 300.0F});
    hidden->gameObject()->SetActive(false);
    AddButton(canvas, "FarBtn", "Far", {3000.0F, 0.0F});
    AddButton(canvas, "UnderBtn", "Under", {300.0F, 0.0F});
    RectTransform* overlay = engine::ui::AddUIChild(canvas, "Overlay");  // drawn after: on top
    overlay->SetAnchoredPosition({300.0F, 0.0F});
    overlay->SetSizeDelta({400.0F, 400.0F});
    overlay->gameObject()->AddComponent<engine::ui::Image>();
    later = AddButton(canvas, "LaterBtn", "Later", {600.0F, -300.0F});
    later->gameObject()->SetActive(false);
    Tick();
  }

  engine::ui::Button* AddButton(RectTransform* parent, std::string name, const std::string& caption,
                                glm::vec2 at) {
    RectTransform* rect = engine::ui::AddUIChild(parent, std::move(name));
    rect->SetAnchoredPosition(at);
    rect->SetSizeDelta({200.0F, 100.0F});
    rect->gameObject()->AddComponent<engine::ui::Image>();
    auto* button = rect->gameObject()->AddComponent<engine::ui::Button>();
    RectTransform* label = engine::ui::AddUIChild(rect, "Label");
    auto* text = label->gameObject()->AddComponent<engine::ui::TextLabel>();
    text->SetText(caption);
    text->SetRaycastTarget(false);
    button->onClick.AddListener([this, caption] { clicks.push_back(caption); });
    return button;
  }

  RectTransform* canvas = nullptr;
  engine::ui::Button* play = nullptr;
  engine::ui::Button* later = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(ButtonPresserTest, AControlIsPressableOnlyWhenOnScreenInteractableAndUncovered) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Play", ""},                       // by its caption
      {"PlayBtn", ""},                    // by its object's name
      {"Locked", "not interactable"},     //
      {"Hidden", "not on screen"},        // under an inactive panel
      {"Far", "not on screen"},           // its centre beyond the screen's edge
      {"Under", "covered by 'Overlay'"},  //
      {"Nope", "not on screen"},          // no such control
      {"Label", "not on screen"},         // a label is not a control, whatever its name
  };
  for (const auto& [name, problem] : cases) EXPECT_EQ(ButtonPresser::Find(name).problem, problem) << name;
}

TEST_F(ButtonPresserTest, NamesArePressedInTurnByTapsAndLogged) {
  ButtonPresser presser(app(), {"Play", "Later", "PlayBtn"});
  for (int i = 0; i < 60 && !presser.done(); ++i) {
    if (i == 30) later->gameObject()->SetActive(true);  // a screen that opens later
    Tick();
    presser.AfterFrame();
  }
  Frames(3);
  EXPECT_TRUE(presser.done());
  EXPECT_FALSE(presser.failed());
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play", "Later", "Play"}));
  EXPECT_EQ(log().Count("[Runner] pressed Play"), 1U);
  EXPECT_EQ(log().Count("[Runner] pressed PlayBtn"), 1U);
}

TEST_F(ButtonPresserTest, AControlNotPressableWithinTheWaitFailsTheRunWithItsReason) {
  ButtonPresser presser(app(), {"Play", "Locked", "Play"}, 1.0);
  int frames = 0;
  for (; frames < 200 && !presser.failed(); ++frames) {
    Tick();
    presser.AfterFrame();
  }
  ASSERT_TRUE(presser.failed());
  EXPECT_EQ(*presser.error(), "tarn: cannot press 'Locked': not interactable");
  EXPECT_GE(frames, 60) << "it waited its second";
  EXPECT_LE(frames, 66);
  EXPECT_EQ(presser.pressed(), (std::vector<std::string>{"Play"}));

  ButtonPresser early(app(), {"Nope"});
  Tick();
  early.AfterFrame();
  early.GiveUp();  // the run ended first
  EXPECT_EQ(*early.error(), "tarn: cannot press 'Nope': not on screen");
}

}  // namespace
}  // namespace tarn::app
