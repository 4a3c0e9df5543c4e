/*
 * Drives the engine's input through VirtualInput and checks what the static Input queries answer.
 * A command is queued with the frame it should land on, or the next frame when none is given. Each
 * Tick or Frames call then advances the application, applies the commands that are due and runs
 * component updates. Queries speak for the frame just run, so the tests keep to the order command,
 * tick, query. Down and up edges, scroll and mouse deltas belong to one frame, while held keys,
 * positions and pad axes persist until something changes them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

using ::testing::ElementsAre;

// Records what Update sees, to show input lands before any Update of its frame.
class KeyProbe : public Component {
 public:
  struct Seen {
    bool held, down, up;
  };
  std::vector<Seen> seen;
  // Takes one sample per frame, so the index in seen is the number of frames since the probe was
  // added.
  void Update() override {
    seen.push_back(
        {Input::GetKey(KeyCode::Space), Input::GetKeyDown(KeyCode::Space), Input::GetKeyUp(KeyCode::Space)});
  }
};

class InputTest : public test::AppFixture {
 protected:
  VirtualInput input;
};

TEST_F(InputTest, PressLandsAtTheStartOfTheNextFrameAndEdgesLastOneFrame) {
  auto* probe = GameObject::Create("probe")->AddComponent<KeyProbe>();
  input.Press(KeyCode::Space);
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));  // not before its frame
  // The press lands in frame 1 and the release, queued after two frames, in frame 3. The samples
  // therefore read down, held, up, idle.
  Frames(2);
  input.Release(KeyCode::Space);
  Frames(2);
  ASSERT_EQ(probe->seen.size(), 4U);
  EXPECT_TRUE(probe->seen[0].held && probe->seen[0].down && !probe->seen[0].up);
  EXPECT_TRUE(probe->seen[1].held && !probe->seen[1].down);
  EXPECT_TRUE(!probe->seen[2].held && probe->seen[2].up);
  EXPECT_TRUE(!probe->seen[3].held && !probe->seen[3].up);
}

TEST_F(InputTest, ScheduledEventsLandOnTheirFrameEvenWhenNobodyAsksInBetween) {
  // At names an absolute frame: after four frames nothing may have landed, the fifth brings the
  // press and the eighth the release.
  input.Press(KeyCode::W, At{5});
  input.Release(KeyCode::W, At{8});
  Frames(4);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  Tick();
  EXPECT_EQ(Time::frameCount(), 5);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  Frames(3);  // frames 6 and 7 unobserved
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  // An event leaves the queue once it is applied, so nothing is left after frame 8.
  EXPECT_EQ(input.pendingCount(), 0U);
}

TEST_F(InputTest, AFrameThatHasBegunSendsCommandsToTheNextOne) {
  Frames(3);
  input.Press(KeyCode::W, At{2});  // past: lands in frame 4
  Tick();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
}

TEST_F(InputTest, StartupCommandsAreSeenBeforeTheFirstFrame) {
  input.ConnectPad(0, "Pad", At::Startup());
  // No Tick has run yet: a start-up command takes effect before frame 1, so the query already sees
  // the pad.
  EXPECT_THAT(Input::GetJoystickNames(), ElementsAre("Pad"));
  input.TouchBegin(0, {1.0F, 1.0F}, At::Startup());  // after start-up has read the input
  EXPECT_EQ(Input::touchCount(), 1);
  Tick();
  // The touch began during start-up, so frame 1 no longer reports Began and, without a move, the
  // phase is Stationary.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  input.Press(KeyCode::A, At::Startup());  // too late for start-up: the next frame
  Tick();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
}

TEST_F(InputTest, PressAndReleaseInOneFrameReportBothEdges) {
  input.Press(KeyCode::E);
  input.Release(KeyCode::E);
  // Both commands land in the same frame. The edges are kept apart from the held state, so down
  // and up are both true although the key ends the frame released.
  Tick();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::E));
  EXPECT_FALSE(Input::GetKey(KeyCode::E));
  // anyKeyDown follows the down edge and anyKey the held state, which is why they differ here.
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, AnyKeyCoversKeysMouseButtonsAndJoystickButtons) {
  struct Case {
    const char* what;
    std::function<void(VirtualInput&)> press;
  };
  const std::vector<Case> cases{
      {"key", [](VirtualInput& in) { in.Press(KeyCode::Q); }},
      {"mouse", [](VirtualInput& in) { in.PressMouse(1); }},
      {"pad", [](VirtualInput& in) { in.PressPadButton(0, 7); }},
      {"generic joystick code", [](VirtualInput& in) { in.Press(KeyCode::JoystickButton19); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new application, since a key still held from the case before would
    // fail the idle check. The VirtualInput is made after the restart so that it feeds the new
    // one.
    Restart();
    VirtualInput in;
    Tick();
    EXPECT_FALSE(Input::anyKey());
    c.press(in);
    Tick();
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_TRUE(Input::anyKey());
    // The second frame separates the edge from the hold: nothing new is pressed, but the button is
    // still down.
    Tick();
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_TRUE(Input::anyKey());
  }
}

TEST_F(InputTest, KeysByNameIgnoreCaseAndSpacesAndRejectUnknownNames) {
  input.Press(KeyCode::LeftShift);
  input.PressPadButton(0, 3);
  Tick();
  EXPECT_TRUE(Input::GetKey("left shift"));
  EXPECT_TRUE(Input::GetKeyDown("joystick button 3"));
  // A known name whose key is up answers false, and only an unknown name throws.
  EXPECT_FALSE(Input::GetKey("c"));
  EXPECT_THROW(Input::GetKey("hyperspace"), std::invalid_argument);
  EXPECT_TRUE(log().Contains("Input Key named: hyperspace is unknown"));
}

TEST_F(InputTest, EveryNamedKeyQueryRejectsAnUnknownNameEachTimeItIsAsked) {
  using Query = bool (*)(std::string_view);
  // The casts pick the overload that takes a name, because GetKey also accepts a KeyCode and its
  // address alone would be ambiguous.
  for (Query query : {static_cast<Query>(&Input::GetKey), static_cast<Query>(&Input::GetKeyDown),
                      static_cast<Query>(&Input::GetKeyUp)}) {
    log().Clear();
    // Asking twice shows that a failed lookup is not remembered as a silent miss: both calls throw
    // and both are logged.
    for (int ask = 0; ask < 2; ++ask) {
      try {
        query("left shoe");
        // ADD_FAILURE lets the loop go on to the remaining queries, where FAIL would return from
        // the test.
        ADD_FAILURE() << "an unknown name was read";
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Input Key named: left shoe is unknown");
      }
    }
    // The whole list is compared, so a missing, repeated or extra error for this query fails. The
    // log is cleared for each query to keep the count at two.
    EXPECT_EQ(log().Errors(), (std::vector<std::string>(2, "Input Key named: left shoe is unknown")));
  }
  input.Press(KeyCode::C);
  Tick();
  EXPECT_TRUE(Input::GetKeyDown("C"));
  EXPECT_TRUE(Input::GetKeyDown("c"));  // the same key, asked twice in a frame
  Tick();
  EXPECT_FALSE(Input::GetKeyDown("c"));
  EXPECT_TRUE(Input::GetKey("c"));
  input.Release(KeyCode::C);
  Tick();
  EXPECT_TRUE(Input::GetKeyUp("c"));
}

TEST_F(InputTest, AJoystickButtonHeldOnTwoPadsStaysHeldUntilBothLetGo) {
  input.ConnectPad(0, "Pad A");
  input.ConnectPad(1, "Pad B");
  input.PressPadButton(0, 5);
  input.PressPadButton(1, 5);
  Tick();
  // The generic button code combines the pads: pad 1 still holds button 5, so the code stays held
  // and has no up edge.
  input.ReleasePadButton(0, 5);
  Tick();
  EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton5));
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::JoystickButton5));
  input.DisconnectPad(1);  // a pad that leaves lets go of its buttons
  Tick();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::JoystickButton5));
  // The slot of the pad that left stays as an empty name, so a pad's position in the list keeps
  // matching its index.
  EXPECT_THAT(Input::GetJoystickNames(), ElementsAre("Pad A", ""));
}

TEST_F(InputTest, UndefinedAxesAndButtonsThrowTheArgumentErrorAndLogIt) {
  EXPECT_THROW(Input::GetAxisRaw("Warp"), std::invalid_argument);
  EXPECT_TRUE(log().Contains("Input Axis Warp is not setup."));
  // Caught by hand because EXPECT_THROW cannot check the message, which says Button here and Axis
  // above.
  try {
    Input::GetButtonDown("Jump");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Input Button Jump is not setup.");
  }
}

TEST_F(InputTest, ButtonAxesRiseWithSensitivityAndFallWithGravity) {
  // Horizontal: sensitivity 3/s, gravity 3/s, snap; 60 frames per second.
  input.Hold(KeyCode::D, 10);
  // One frame adds 3/60 = 0.05 to the smoothed value, while the raw value jumps straight to 1. Ten
  // frames give 0.5.
  Tick();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0F);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.05F, 1e-5F);
  Frames(9);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5F, 1e-5F);
  // Frames 11 and 12 each take away 0.05, so 0.5 falls to 0.4.
  Frames(2);  // released at frame 11
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0F);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.4F, 1e-5F);
  input.Press(KeyCode::LeftArrow);  // the opposite key snaps through zero
  // Without the snap the value would only fall from 0.4 to 0.35. With it the value restarts at
  // zero and moves 0.05 the other way.
  Tick();
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.05F, 1e-5F);
}

TEST_F(InputTest, StickAxesApplyDeadZoneAndInversionAndTheLargestEntryWins) {
  input.ConnectPad(0, "Pad");
  input.SetPadStick(0, PadAxis::LeftX, PadAxis::LeftY, {0.1F, 0.8F});
  Tick();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0F);  // inside the dead zone
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -0.8F);   // pads grow downwards
  input.Press(KeyCode::W);
  // The largest magnitude wins, whatever its sign: raw 1.0 beats 0.8, but after one frame the
  // smoothed key is only 0.05, so the stick's -0.8 still decides GetAxis.
  Tick();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0F);  // the key beats the stick
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -0.8F);    // while the smoothed key is still small
}

TEST_F(InputTest, AxesOfAPadThatLeftReadZero) {
  input.ConnectPad(0, "Pad");
  input.SetPadAxis(0, PadAxis::RightX, 0.7F);
  Tick();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("RStick_Android_X"), 0.7F);
  EXPECT_FLOAT_EQ(Input::GetJoystickAxis(0, PadAxis::RightX), 0.7F);
  // No command sets the axis back to zero, so the disconnect alone must clear the 0.7.
  input.DisconnectPad(0);
  Tick();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("RStick_Android_X"), 0.0F);
}

TEST_F(InputTest, MouseDeltasFeedTheMouseAxesForTheirFrameOnly) {
  // Gives the next frame a known starting position, as deltas are measured from where the mouse
  // was in the previous frame.
  input.MoveMouse({100.0F, 100.0F});
  Tick();
  input.MoveMouse({130.0F, 90.0F});
  // Moves within a frame add up: (30, -10) from the absolute move and (10, 0) from this one make
  // (40, -10), scaled by 0.1 to 4 and -1.
  input.MoveMouseBy({10.0F, 0.0F});
  input.Scroll({0.0F, 2.0F});
  Tick();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 4.0F);  // 40 px × 0.1
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), -1.0F);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2F);
  EXPECT_EQ(Input::mousePosition(), glm::vec3(140.0F, 90.0F, 0.0F));
  Tick();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 0.0F);
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0.0F));
}

TEST_F(InputTest, MouseButtonsAreKeysWithDownAndUpEdges) {
  // Down lands in frame 1 and up two frames later, in frame 3.
  input.Hold(KeyCode::Mouse0, 2);
  Tick();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButton(1));
  Frames(2);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_THROW(Input::GetMouseButton(7), std::out_of_range);
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndLeaveAfterEnding) {
  input.TouchBegin(3, {10.0F, 20.0F});
  input.TouchMove(3, {12.0F, 20.0F}, At{2});
  // Frame 3 has no command, which is what yields Stationary between the move and the end.
  input.TouchEnd(3, At{4});
  std::vector<TouchPhase> phases;
  for (int i = 0; i < 4; ++i) {
    Tick();
    // The touch is still listed in the frame that ends it. The check is an ASSERT because GetTouch
    // throws when the index is not in use.
    ASSERT_EQ(Input::touchCount(), 1);
    phases.push_back(Input::GetTouch(0).phase);
  }
  EXPECT_THAT(phases,
              ElementsAre(TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended));
  Tick();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

TEST_F(InputTest, TouchMovesAddUpWithinAFrame) {
  input.TouchBegin(0, {0.0F, 0.0F});
  Tick();
  input.TouchMove(0, {5.0F, 0.0F});
  // Positions are absolute, so the frame's delta is the last position minus that of the frame
  // before, (5, 7), and not the sum of the two arguments.
  input.TouchMove(0, {5.0F, 7.0F});
  input.TouchCancel(1);  // a finger that is not down changes nothing
  Tick();
  const Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.deltaPosition, glm::vec2(5.0F, 7.0F));
  EXPECT_EQ(t.position, glm::vec2(5.0F, 7.0F));
  EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, TheBackKeyArrivesAsEscapeUnlessItLeavesTheApplication) {
  input.PressBackButton();
  Tick();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_FALSE(app().quitRequested());
  // The button has to come up first, so that the next press is a new one under the changed
  // setting.
  input.ReleaseBackButton();
  Tick();
  Input::SetBackButtonLeavesApp(true);
  input.PressBackButton();
  Tick();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(app().quitRequested());
  Input::SetBackButtonLeavesApp(false);
  // The history keeps each value set, in order, including the one that restores the default
  // behaviour.
  EXPECT_THAT(Input::backButtonLeavesAppHistory(), ElementsAre(true, false));
}

TEST_F(InputTest, AccelerationIsTheLastValueSet) {
  input.SetAcceleration({0.3F, -0.9F, 0.0F});
  Tick();
  EXPECT_EQ(Input::acceleration(), glm::vec3(0.3F, -0.9F, 0.0F));
}

TEST_F(InputTest, BadCommandsFailWhenGiven) {
  // Arguments are checked when the command is given, not when its frame comes. The limits are one
  // past the last valid index, and a rejected command leaves nothing in the queue.
  EXPECT_THROW(input.Press(KeyCode::None), std::out_of_range);
  EXPECT_THROW(input.PressPadButton(kMaxJoysticks, 0), std::out_of_range);
  EXPECT_THROW(input.PressPadButton(0, kJoystickButtonCount), std::out_of_range);
  EXPECT_THROW(input.SetPadAxis(0, kJoystickAxisCount, 1.0F), std::out_of_range);
  EXPECT_THROW(input.Hold(KeyCode::A, 0), std::out_of_range);
  EXPECT_EQ(input.pendingCount(), 0U);
}

TEST_F(InputTest, EachApplicationHasItsOwnInput) {
  Application other;
  VirtualInput otherInput(other);
  otherInput.Press(KeyCode::Space);
  // Both applications run a frame, so the key's absence below comes from separate state and not
  // from a frame that has not happened yet.
  other.Tick(1.0F / 60.0F);
  Tick();
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  // The static Input queries answer for the current application, and the scope makes that the
  // other one until the test ends.
  Application::Scope scope(other);
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
}

TEST(InputScriptTest, PlaysFromItsStartFrameAndReadsJson) {
  ApplicationOptions o;
  o.assetsPath = std::filesystem::path(TARN_SOURCE_DIR) / "assets";
  Application app(o);
  Application::Scope scope(app);
  const InputScript script = InputScript::FromJson(R"({"events": [
      {"frame": 0, "type": "PadConnect", "pad": 0, "name": "Pad"},
      {"frame": 1, "type": "Hold", "key": "Space", "frames": 2},
      {"frame": 1, "type": "PadAxis", "pad": 0, "axis": 4, "value": -1},
      {"frame": 2, "type": "TouchBegin", "finger": 4, "x": 10, "y": 20}]})");
  VirtualInput input;
  app.Tick(0.1F);
  // Script frames count from the start frame: the pad connects in 3, Space and the axis land in 4,
  // the touch in 5, and Space comes up in 6 after its two frames.
  input.Play(script, At{3});
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    app.Tick(0.1F);
    // Packs a frame into one string. For example, "5:S11-1" is frame 5 with Space held, one pad,
    // one touch and the axis at -1.
    seen.push_back(std::to_string(Time::frameCount()) + ":" + (Input::GetKey(KeyCode::Space) ? "S" : "-") +
                   std::to_string(Input::GetJoystickNames().size()) + std::to_string(Input::touchCount()) +
                   std::to_string(static_cast<int>(Input::GetAxisRaw("DPad_Android_X"))));
  }
  EXPECT_THAT(seen, ElementsAre("2:-000", "3:-100", "4:S10-1", "5:S11-1", "6:-11-1"));
}

TEST(InputScriptTest, RejectsScriptsThatDoNotMakeSense) {
  // Covers an unknown type, a negative frame, an unknown key, a button out of range, events that
  // are not a list, and text that is not JSON. All raise the same exception type, so a caller
  // needs one handler.
  for (const char* bad : {R"({"events": [{"frame": 1, "type": "Jump"}]})",
                          R"({"events": [{"frame": -1, "type": "KeyDown", "key": "A"}]})",
                          R"({"events": [{"frame": 1, "type": "KeyDown", "key": "Banana"}]})",
                          R"({"events": [{"frame": 1, "type": "PadButtonDown", "pad": 0, "button": 20}]})",
                          R"({"events": {}})", "not json"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(InputScript::FromJson(bad), std::invalid_argument);
  }
}

}  // namespace
}  // namespace tarn::engine
