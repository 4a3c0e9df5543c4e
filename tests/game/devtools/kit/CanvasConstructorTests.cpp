// The kit's toggles and the access gate.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "game/devtools/kit/AccessGateWindow.h"
#include "game/devtools/kit/CanvasConstructor.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::ui::RectTransform;

class CanvasConstructorTest : public test::AppFixture {
 protected:
  // Each call makes a new canvas, so a test that needs the same one twice has to keep the pointer.
  RectTransform* Canvas() {
    return CanvasConstructor::CreateCanvas("TestCanvas", engine::ui::RenderMode::ScreenSpaceOverlay, 0);
  }
  // Relies on the kit making the flag the toggle's first child.
  static engine::ui::Image* Flag(engine::ui::Toggle* toggle) {
    return toggle->transform()->GetChild(0)->gameObject()->GetComponent<engine::ui::Image>();
  }
  // Searches only below the given root, so a gate left on another canvas is not found. Every
  // button there is expected to carry a text.
  static engine::ui::Button* ButtonNamed(RectTransform* root, const std::string& caption) {
    for (auto* button : root->gameObject()->GetComponentsInChildren<engine::ui::Button>())
      if (auto* text = button->gameObject()->GetComponentInChildren<engine::ui::Text>();
          text->text() == caption)
        return button;
    return nullptr;
  }
};

TEST_F(CanvasConstructorTest, AToggleShowsItsFlagAndTellsTheCallerOnlyOfChanges) {
  struct Heard {
    std::string who;
    bool on;
  };
  std::vector<Heard> heard;
  engine::ui::Toggle* toggle = CanvasConstructor::AddToggle(
      Canvas(), "Traffic", true, [&heard](CanvasConstructor::ChangeToggle&, bool on) {
        heard.push_back({"caller", on});
      });
  engine::ui::Image* flag = Flag(toggle);
  ASSERT_NE(flag, nullptr);
  // The toggle's graphic and the coloured flag are one image, so both roles act on the same
  // object.
  EXPECT_EQ(toggle->graphic(), flag);
  // Made on: green on the left half, and the caller was not told of the initial state.
  EXPECT_EQ(flag->rectTransform()->anchorMin(), glm::vec2(0.0F, 0.0F));
  EXPECT_EQ(flag->rectTransform()->anchorMax(), glm::vec2(0.5F, 1.0F));
  EXPECT_EQ(flag->color(), engine::Color(150.0F / 255.0F, 220.0F / 255.0F, 160.0F / 255.0F, 1.0F));
  EXPECT_TRUE(heard.empty());

  // Off does not hide the flag: it moves to the right half, from 0.5 to 1, and turns from green to
  // red.
  toggle->SetIsOn(false);
  EXPECT_EQ(flag->rectTransform()->anchorMin(), glm::vec2(0.5F, 0.0F));
  EXPECT_EQ(flag->rectTransform()->anchorMax(), glm::vec2(1.0F, 1.0F));
  EXPECT_EQ(flag->color(), engine::Color(215.0F / 255.0F, 160.0F / 255.0F, 160.0F / 255.0F, 1.0F));
  // One entry for one change shows that the state set at creation was not reported late either.
  ASSERT_EQ(heard.size(), 1U);
  EXPECT_FALSE(heard[0].on);
}

TEST_F(CanvasConstructorTest, TheChangeEventRunsOnceAtCreationBeforeTheCallersHandler) {
  int raised = 0;
  // Built without any of its three parts, so only the event itself is tested here; OnChange has to
  // cope with their absence.
  CanvasConstructor::ChangeToggle change(nullptr, nullptr, nullptr);
  change.OnChangeEvent.Add([&raised](CanvasConstructor::ChangeToggle&, bool) { ++raised; });
  change.OnChange(true);
  EXPECT_EQ(raised, 1);
  // Through the kit: the tie's own first run happens before the caller is attached.
  int caller = 0;
  CanvasConstructor::AddToggle(Canvas(), "Once", true,
                               [&caller](CanvasConstructor::ChangeToggle&, bool) { ++caller; });
  // Created on, so the first run did take place, but with no caller attached to hear it.
  EXPECT_EQ(caller, 0);
}

struct GateCase {
  const char* typed;
  const char* target;
  bool opens;
};

TEST_F(CanvasConstructorTest, TheGateOpensOnlyOnTheExactText) {
  // The comparison is of text, not of numbers: 01234 and 1234 have the same value, yet the gate
  // stays shut.
  for (const GateCase& c : {GateCase{"", "", true}, GateCase{"", "1234", false}, GateCase{"1234", "", false},
                            GateCase{"1234", "1234", true}, GateCase{"01234", "1234", false}}) {
    SCOPED_TRACE(std::string("'") + c.typed + "' against '" + c.target + "'");
    int succeeded = 0;
    int cancelled = 0;
    // A new canvas for each case, since a refused gate stays on its own and would spoil the next
    // count of children.
    RectTransform* canvas = Canvas();
    AccessGateWindow gate(
        c.target, canvas, [&] { ++succeeded; }, [&] { ++cancelled; });
    gate.Input()->SetText(c.typed);
    ButtonNamed(canvas, "Enter")->Press();
    // Checked before any frame has run: the press calls the handler directly.
    EXPECT_EQ(succeeded, c.opens ? 1 : 0);
    EXPECT_EQ(cancelled, 0);
    // Destroyed objects leave their parent only once a frame has passed, so the children are
    // counted after it.
    Tick();
    // A wrong PIN leaves the window for another try; the right one removes it.
    EXPECT_EQ(canvas->transform()->childCount(), c.opens ? 0U : 1U);
  }
}

TEST_F(CanvasConstructorTest, CancelHidesTheGateAtOnceThenRemovesIt) {
  RectTransform* canvas = Canvas();
  bool hiddenWhenTold = false;
  engine::GameObject* root = nullptr;
  // Captures root by reference, because the window's object does not exist until the constructor
  // has run. The pointer is filled in below, before the press that makes the lambda read it.
  AccessGateWindow gate(
      "1", canvas, [] {}, [&] { hiddenWhenTold = root != nullptr && !root->activeSelf(); });
  root = canvas->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(root->name(), "AccessGate");
  ButtonNamed(canvas, "Cancel")->Press();
  // The window is already inactive when the caller is told, so a handler that opens something else
  // does not find the gate still showing.
  EXPECT_TRUE(hiddenWhenTold);
  Tick();
  EXPECT_EQ(canvas->transform()->childCount(), 0U);
}

}  // namespace
}  // namespace tarn
