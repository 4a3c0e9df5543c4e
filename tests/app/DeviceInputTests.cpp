/*
 * Checks how a run is driven without touch, from the text of an option to the click on a button.
 * The first tests cover the parts alone: Check refuses bad devices and entries, ParseDeviceInput
 * turns an entry into a DeviceInput, and NextFocusMove picks the next direction. The ReachTest
 * cases then join them: ButtonPresser feeds virtual inputs after a frame, GridNavigation reads
 * them in the next one and moves the frame or clicks, and the presser sees where the frame went.
 * That alternation of Tick and AfterFrame is what the scenes depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ButtonPresser.h"
#include "DeviceInput.h"
#include "PlayOptions.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/input/InterfaceInput.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusFrameMarker.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tarn_test/AppFixture.h"

namespace tarn::app {
namespace {

using engine::GameObject;
using engine::Input;
using engine::KeyCode;
using engine::ui::RectTransform;

TEST(DeviceInputTest, TheDeviceAndTheInputsOfPressAreCheckedBeforeARun) {
  struct Case {
    std::string mode, input;
    std::vector<std::string> press;
    std::string refusal;  // empty: taken
  };
  const std::vector<Case> cases = {
      {"free", "touch", {}, ""},
      {"career", "keyboard", {}, ""},
      {"chase", "gamepad", {}, ""},
      {"free", "mouse", {}, "--input takes touch, keyboard or gamepad, not 'mouse'"},
      {"free", "Gamepad", {}, "--input takes touch, keyboard or gamepad, not 'Gamepad'"},
      {"boot", "gamepad", {"pad:B", "pad:Left", "Play", "pad:Right@1", "pad:Button19", "key:Tab"}, ""},
      {"boot", "touch", {"key:Back", "key:LeftShift+Tab", "key:T@0.5"}, ""},
      {"boot", "keyboard", {"pad:A"}, "--press: 'pad:A' needs --input gamepad"},
      {"boot", "gamepad", {"pad:Button20"}, "--press: 'pad:Button20' is not an input"},
      {"boot", "gamepad", {"pad:a"}, "--press: 'pad:a' is not an input"},
      {"boot", "gamepad", {"pad:Right@0"}, "--press: 'pad:Right@0' holds for a length it cannot"},
      {"boot", "gamepad", {"pad:Right@x"}, "--press: 'pad:Right@x' holds for a length it cannot"},
      {"boot", "touch", {"key:Tabb"}, "--press: 'key:Tabb' is not an input"},
      {"boot", "touch", {"key:Tab+"}, "--press: 'key:Tab+' is not an input"},
      {"boot", "touch", {"key:Mouse0"}, "--press: 'key:Mouse0' is not an input"},
      {"boot", "touch", {"key:JoystickButton0"}, "--press: 'key:JoystickButton0' is not an input"},
      {"free", "touch", {"key:Tab"}, "--press: key:Tab: inputs are for --mode boot only"},
  };
  for (const Case& c : cases) {
    PlayOptions o;
    o.mode = c.mode;
    o.input = c.input;
    std::string joined;
    // The entries become one comma-separated text, so {"pad:B", "pad:Left"} is checked as
    // "pad:B,pad:Left".
    for (const std::string& p : c.press) joined += (joined.empty() ? "" : ",") + p;
    // Without entries pressText keeps its default, so those cases test the mode and device alone.
    if (!joined.empty()) o.pressText = {joined};
    const std::string refusal = Check(o).value_or("");
    if (c.refusal.empty()) {
      EXPECT_EQ(refusal, "") << c.input << " " << joined;
    } else {
      // A refusal need only begin with the expected words, so a case may leave off what follows
      // them.
      EXPECT_EQ(refusal.rfind(c.refusal, 0), 0U) << refusal;
    }
  }
  // Check does more than refuse: it also stores the parsed device in the options it is given.
  PlayOptions pad;
  pad.input = "gamepad";
  ASSERT_FALSE(Check(pad));
  EXPECT_EQ(pad.device, InputDevice::Gamepad);
}

TEST(DeviceInputTest, PadAndKeyInputsReadAsTheEngineNumbersThem) {
  struct Case {
    std::string entry;
    DeviceInput::Kind kind;
    // -1 in button or axisX means the kind does not use it; 0 would be a real button, as pad:A
    // shows.
    int button;
    int axisX;
    // Pad axes count y downwards: pad:Down is +1 and pad:RStickUp is -1. axisX names the first
    // axis of the pair.
    glm::vec2 value;
    std::vector<KeyCode> keys;
    double seconds;
  };
  using K = DeviceInput::Kind;
  const std::vector<Case> cases = {
      {"pad:A", K::PadButton, 0, -1, {}, {}, 0.1},
      {"pad:B", K::PadButton, 1, -1, {}, {}, 0.1},
      {"pad:Y", K::PadButton, 3, -1, {}, {}, 0.1},
      {"pad:RB", K::PadButton, 5, -1, {}, {}, 0.1},
      {"pad:L3", K::PadButton, 8, -1, {}, {}, 0.1},
      {"pad:R3", K::PadButton, 9, -1, {}, {}, 0.1},
      {"pad:Start", K::PadButton, 10, -1, {}, {}, 0.1},
      {"pad:Select", K::PadButton, 11, -1, {}, {}, 0.1},
      {"pad:Button0", K::PadButton, 0, -1, {}, {}, 0.1},
      {"pad:Button19@2.5", K::PadButton, 19, -1, {}, {}, 2.5},
      {"pad:Down", K::PadAxes, -1, engine::PadAxis::DPadX, {0.0F, 1.0F}, {}, 0.1},
      {"pad:Right@1", K::PadAxes, -1, engine::PadAxis::DPadX, {1.0F, 0.0F}, {}, 1.0},
      {"pad:RStickUp", K::PadAxes, -1, engine::PadAxis::RightX, {0.0F, -1.0F}, {}, 0.1},
      {"pad:RStickLeft", K::PadAxes, -1, engine::PadAxis::RightX, {-1.0F, 0.0F}, {}, 0.1},
      {"pad:Unplug", K::Unplug, -1, -1, {}, {}, 0.1},
      {"pad:Plug", K::Plug, -1, -1, {}, {}, 0.1},
      {"key:Return", K::Keys, -1, -1, {}, {KeyCode::Return}, 0.1},
      {"key:UpArrow", K::Keys, -1, -1, {}, {KeyCode::UpArrow}, 0.1},
      {"key:LeftShift+Tab", K::Keys, -1, -1, {}, {KeyCode::LeftShift, KeyCode::Tab}, 0.1},
      {"key:Back@0.3", K::Back, -1, -1, {}, {}, 0.3},
  };
  for (const Case& c : cases) {
    const auto read = ParseDeviceInput(c.entry, InputDevice::Gamepad);
    // The refusal text is read only when the assertion fails; on a good entry the variant holds no
    // string and std::get would throw.
    ASSERT_TRUE(std::holds_alternative<DeviceInput>(read)) << c.entry << ": " << std::get<std::string>(read);
    const DeviceInput& in = std::get<DeviceInput>(read);
    EXPECT_EQ(in.kind, c.kind) << c.entry;
    EXPECT_EQ(in.button, c.button) << c.entry;
    EXPECT_EQ(in.axisX, c.axisX) << c.entry;
    EXPECT_EQ(in.value, c.value) << c.entry;
    EXPECT_EQ(in.keys, c.keys) << c.entry;
    EXPECT_DOUBLE_EQ(in.seconds, c.seconds) << c.entry;
    // The stored text drops the length: "pad:Right@1" gives "pad:Right". Without an "@", find
    // returns npos and substr keeps the whole entry.
    EXPECT_EQ(in.text, c.entry.substr(0, c.entry.find('@'))) << c.entry;
  }
}

TEST(DeviceInputTest, TheFocusMovesAlongTheLargerOffsetThenTheOtherAxis) {
  using M = FocusMove;
  struct Case {
    glm::vec2 offset;  // the control's centre minus the focus's, y up
    // Moves already tried from this spot that did not shift the focus, so they are not offered
    // again.
    std::vector<M> leftInPlace;
    // With {300, 100} the order is Right, Up, Down, Left: towards the control along both axes
    // first, then away from it as a detour. Nothing is left once all four have failed.
    std::optional<M> move;
  };
  const std::vector<Case> cases = {
      {{300.0F, 100.0F}, {}, M::Right},
      {{-300.0F, 100.0F}, {}, M::Left},
      {{100.0F, 300.0F}, {}, M::Up},
      {{100.0F, -300.0F}, {}, M::Down},
      {{300.0F, 300.0F}, {}, M::Right},  // a tie goes across first
      {{300.0F, 100.0F}, {M::Right}, M::Up},
      {{300.0F, -100.0F}, {M::Right}, M::Down},
      {{-100.0F, -300.0F}, {M::Down}, M::Left},
      {{300.0F, 100.0F}, {M::Right, M::Up}, M::Down},
      {{300.0F, 100.0F}, {M::Right, M::Up, M::Down}, M::Left},
      {{300.0F, 100.0F}, {M::Right, M::Up, M::Down, M::Left}, std::nullopt},
      {{300.0F, 100.0F}, {M::Up}, M::Right},  // an earlier wall across stays tried
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextFocusMove(c.offset, c.leftInPlace), c.move) << c.offset.x << "," << c.offset.y;
}

// A stand-in for the game's navigation over a grid: each D-pad press or arrow key moves
// the frame to the nearest button that way, A or Return clicks what it frames.
class GridNavigation : public engine::Component {
 public:
  std::vector<engine::ui::Button*> buttons;
  engine::ui::FocusFrameMarker* frame = nullptr;
  bool pad = true;
  // The direction of the previous frame, kept so that a press can be told from a hold.
  glm::vec2 held{0.0F};

  void Update() override {
    // The pad's y is negated because it grows downwards, while the buttons' positions grow
    // upwards. Two opposite arrow keys cancel each other out.
    glm::vec2 dir = pad ? glm::vec2(Input::GetJoystickAxis(0, engine::PadAxis::DPadX),
                                    -Input::GetJoystickAxis(0, engine::PadAxis::DPadY))
                        : glm::vec2((Input::GetKey(KeyCode::RightArrow) ? 1.0F : 0.0F) -
                                        (Input::GetKey(KeyCode::LeftArrow) ? 1.0F : 0.0F),
                                    (Input::GetKey(KeyCode::UpArrow) ? 1.0F : 0.0F) -
                                        (Input::GetKey(KeyCode::DownArrow) ? 1.0F : 0.0F));
    // A move needs a frame at rest before it, so a direction held for a second moves once, and two
    // presses count as two only if the input is let go between them.
    if (dir != glm::vec2(0.0F) && held == glm::vec2(0.0F)) Move(dir);
    held = dir;
    if (Input::GetKeyDown(pad ? engine::JoystickButtonKey(0) : KeyCode::Return))
      if (auto* b = Focused()) b->onClick.Invoke();
  }

  // Null when the frame surrounds none of the buttons. Move measures from the framed button, so
  // the frame must be on one before a direction arrives.
  engine::ui::Button* Focused() const {
    for (auto* b : buttons)
      if (b->gameObject() == frame->surrounded()) return b;
    return nullptr;
  }

 private:
  // Anchored positions can be compared directly because the buttons are all children of the same
  // canvas.
  static glm::vec2 At(const engine::ui::Button* b) {
    return b->gameObject()->GetComponent<RectTransform>()->anchoredPosition();
  }
  void Move(glm::vec2 dir) {
    const engine::ui::Button* from = Focused();
    engine::ui::Button* best = nullptr;
    float bestDistance = 1e9F;
    for (auto* b : buttons) {
      const glm::vec2 d = At(b) - At(from);
      // dir is a unit step along one axis, so swapping its parts gives the other axis. From B00,
      // going right, B01 is {400, 0} away: 400 ahead and 0 aside, so it counts. Island is {600,
      // -200} away: 200 aside, so it is passed over.
      if (b == from || glm::dot(d, dir) <= 0.0F || std::fabs(glm::dot(d, glm::vec2(dir.y, dir.x))) > 1.0F)
        continue;  // only straight along the row or column
      // The nearest wins: going right from B00, B01 at 400 comes before B02 at 800.
      if (glm::length(d) < bestDistance) {
        bestDistance = glm::length(d);
        best = b;
      }
    }
    // At the edge of the grid nothing is found and the frame stays where it is, which is how the
    // presser meets a wall.
    if (best != nullptr) frame->Surround(best->gameObject());
  }
};

// A 3 x 2 grid of buttons, the frame on the top left one; "Island" sits off the grid's
// rows and columns, where no move reaches it.
class ReachTest : public test::AppFixture {
 protected:
  void SetUp() override {
    engine::Screen::SetResolution(1920, 1080, true);
    GameObject* events = GameObject::Create("EventSystem");
    events->AddComponent<engine::ui::EventSystem>();
    engine::FeedInterfaceFromInput(app());
    GameObject* root = engine::ui::CreateUIObject("Canvas");
    root->AddComponent<engine::ui::Canvas>();
    root->AddComponent<engine::ui::GraphicRaycaster>();
    auto* canvas = root->GetComponent<RectTransform>();
    nav = GameObject::Create("Navigation")->AddComponent<GridNavigation>();
    nav->frame = GameObject::Create("FocusFrame")->AddComponent<engine::ui::FocusFrameMarker>();
    // Names are row then column: B00 is at {-400, 200} and B12 at {400, -200}.
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 3; ++col)
        nav->buttons.push_back(
            Add(canvas, "B" + std::to_string(row) + std::to_string(col),
                {-400.0F + 400.0F * static_cast<float>(col), 200.0F - 400.0F * static_cast<float>(row)}));
    nav->buttons.push_back(Add(canvas, "Island", {200.0F, 0.0F}));
    // The frame needs a starting button, B00, before the first tick runs the navigation.
    nav->frame->Surround(nav->buttons.front()->gameObject());
    engine::VirtualInput(app()).ConnectPad(RunnerPadSlot, RunnerPadName);
    Tick();
  }

  engine::ui::Button* Add(RectTransform* canvas, const std::string& name, glm::vec2 at) {
    RectTransform* rect = engine::ui::AddUIChild(canvas, name);
    rect->SetAnchoredPosition(at);
    rect->SetSizeDelta({200.0F, 100.0F});
    rect->gameObject()->AddComponent<engine::ui::Image>();
    auto* button = rect->gameObject()->AddComponent<engine::ui::Button>();
    // Each click is recorded in order, so a test can tell both which buttons were chosen and in
    // what sequence.
    button->onClick.AddListener([this, name] {
      clicks.push_back(name);
      engine::Debug::Log("clicked " + name);
    });
    return button;
  }

  // Ends on success, on failure or when the frames run out, without saying which, so callers check
  // done or failed themselves.
  void Run(ButtonPresser& presser, int frames = 1200) {
    for (int i = 0; i < frames && !presser.done() && !presser.failed(); ++i) {
      Tick();
      presser.AfterFrame();
    }
  }

  GridNavigation* nav = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(ReachTest, AGamepadReachesEachControlByTheDPadAndChoosesItWithA) {
  SetRunnerDevice(InputDevice::Gamepad);
  ButtonPresser presser(app(), {"B12", "B00", "B02"});
  Run(presser);
  ASSERT_FALSE(presser.failed()) << *presser.error();
  EXPECT_TRUE(presser.done());
  EXPECT_EQ(clicks, (std::vector<std::string>{"B12", "B00", "B02"}));
  // B12 is 800 px right and 400 px down: right along the larger offset, then down.
  EXPECT_EQ(log().Count("[Runner] pressed pad:Right"), 4U);
  // B12 to B00 is {-800, 400}: two lefts and one up. B00 to B02 is two rights, which with the two
  // to B12 makes four.
  EXPECT_EQ(log().Count("[Runner] pressed pad:Down"), 1U);
  EXPECT_EQ(log().Count("[Runner] pressed pad:Up"), 1U);
  EXPECT_EQ(log().Count("[Runner] pressed pad:Left"), 2U);
  EXPECT_EQ(log().Count("[Runner] pressed B12 (pad:A)"), 1U);
  EXPECT_EQ(log().Count("[Runner] pressed B02 (pad:A)"), 1U);
  // The clicks came from the pad alone, with no touch left down.
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(ReachTest, AKeyboardMovesByArrowsAndChoosesWithReturn) {
  SetRunnerDevice(InputDevice::Keyboard);
  // The navigation must read the same device as the presser drives, or the arrows would move
  // nothing.
  nav->pad = false;
  ButtonPresser presser(app(), {"B11"});
  Run(presser);
  ASSERT_FALSE(presser.failed()) << *presser.error();
  EXPECT_EQ(clicks, (std::vector<std::string>{"B11"}));
  // From B00, B11 is {400, -400} away. The tie goes across first, so one right and then one down
  // reach it.
  EXPECT_EQ(log().Count("[Runner] pressed key:RightArrow"), 1U);
  EXPECT_EQ(log().Count("[Runner] pressed key:DownArrow"), 1U);
  EXPECT_EQ(log().Count("[Runner] pressed B11 (key:Return)"), 1U);
}

TEST_F(ReachTest, AControlTheFocusCannotReachEndsTheRunNamingWhereItStuck) {
  SetRunnerDevice(InputDevice::Gamepad);
  ButtonPresser presser(app(), {"Island"});
  Run(presser);
  ASSERT_TRUE(presser.failed());
  // The text is matched only up to the "B", since the test does not fix which grid button the
  // search ends on.
  EXPECT_EQ(presser.error()->rfind("tarn: cannot press 'Island': the focus cannot reach it (stuck on 'B", 0),
            0U)
      << *presser.error();
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ReachTest, InputsGoDownOnceTheScreenStoodStillAndAreLetGoAfterTheirLength) {
  SetRunnerDevice(InputDevice::Gamepad);
  ButtonPresser presser(app(), {"pad:Right@1", "key:LeftShift+Tab"});
  bool sawRight = false;
  double rightFrom = -1.0, rightTo = -1.0, chordAt = -1.0;
  // A fixed number of frames rather than Run, which would stop at done and could miss the release
  // of the last input.
  for (int i = 0; i < 400; ++i) {
    Tick();
    const double now = app().time().unscaledTime;
    const bool right = Input::GetJoystickAxis(0, engine::PadAxis::DPadX) > 0.5F;
    // Comparing with the previous frame gives the times of the press and of the release.
    if (right && !sawRight) rightFrom = now;
    if (!right && sawRight) rightTo = now;
    sawRight = right;
    if (chordAt < 0.0 && Input::GetKey(KeyCode::LeftShift) && Input::GetKey(KeyCode::Tab)) chordAt = now;
    presser.AfterFrame();
  }
  ASSERT_TRUE(presser.done());
  // The small allowance covers rounding in the summed frame times.
  EXPECT_GE(rightFrom, ButtonPresser::InputStillSeconds - 1e-6);
  // Input changes only from frame to frame, so the measured length may be off by about one.
  EXPECT_NEAR(rightTo - rightFrom, 1.0, 0.02);
  EXPECT_GT(chordAt, rightFrom);
  // The chord had no length of its own and must be up again by the end.
  EXPECT_FALSE(Input::GetKey(KeyCode::LeftShift));
  EXPECT_EQ(log().Count("[Runner] pressed pad:Right@1"), 1U);
  EXPECT_EQ(log().Count("[Runner] pressed key:LeftShift+Tab"), 1U);
  EXPECT_EQ(nav->Focused()->gameObject()->name(), "B01");  // the held right moved the frame once
}

}  // namespace
}  // namespace tarn::app
