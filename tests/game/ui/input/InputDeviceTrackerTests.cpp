/*
 * Checks which input device the tracker names as the one in use, when it changes its mind, and
 * which events it raises on the way. Each test boots a fresh game on a described device, feeds it
 * touches, keys and pad input through VirtualInput, steps frame by frame and reads Current or the
 * recorded events. Keys, buttons and touches count at the next frame, whereas pads coming and
 * going are noticed by a check once a second, so those tests use quarter-second frames. The last
 * tests cover platform queries that fail, the guard for the back key, and the input objects
 * surviving a scene load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/Input.h"
#include "engine/input/VirtualInput.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/input/InputInstall.h"
#include "tarn_test/AppFixture.h"

namespace tarn {

// Lets a failed check print the device's name, and Name builds the event texts from it. It stands
// in the enum's own namespace so that argument-dependent lookup finds it from inside gtest; a
// value outside the enum falls through to its number.
inline std::ostream& operator<<(std::ostream& os, InputDeviceType t) {
  switch (t) {
    case InputDeviceType::Touch:
      return os << "Touch";
    case InputDeviceType::KeyboardMouse:
      return os << "KeyboardMouse";
    case InputDeviceType::Gamepad:
      return os << "Gamepad";
  }
  return os << static_cast<int>(t);
}

namespace {

using engine::At;
using engine::DeviceProfileData;
using engine::KeyCode;
using engine::PadAxis;
using ::testing::ElementsAre;
using Device = InputDeviceType;

std::string Name(Device d) {
  std::ostringstream os;
  os << d;
  return os.str();
}

constexpr float kQuarter = 0.25F;  // four frames a second: the one-second checks land on frames 4, 8, ...

class InputDeviceTrackerTest : public test::AppFixture {
 protected:
  // A fresh game on `profile`; `beforeStart` sets up what the device has at launch.
  void Boot(DeviceProfileData profile, const std::function<void(engine::VirtualInput&)>& beforeStart = {}) {
    // Restarting first lets one test boot several devices in turn, as the case loops do; the
    // virtual input is then made anew for the restarted app.
    Restart();
    input = engine::VirtualInput(app());
    engine::DeviceProfile::Set(std::move(profile));
    engine::SceneManager::RegisterScene(0, "Menu", [] {});
    engine::SceneManager::RegisterScene(1, "Race", [] {});
    InstallInputHooks(app());
    events.clear();
    // Subscribed before Start, so the choice made at start-up is recorded too: a phone launched
    // with a pad yields "Changed:Gamepad" before any frame of the test. A further Boot assigns new
    // subscriptions over these.
    changed_ =
        InputDeviceTracker::Changed().Subscribe([this](Device d) { events.push_back("Changed:" + Name(d)); });
    disconnected_ = InputDeviceTracker::GamepadDisconnected().Subscribe(
        [this] { events.emplace_back("GamepadDisconnected"); });
    // Runs after the hooks are in but before Start, so a pad connected here is present when the
    // tracker first looks.
    if (beforeStart) beforeStart(input);
    app().Start(0);
  }
  // One frame, then the device in use.
  Device Step(float dt = 1.0F / 60.0F) {
    Tick(dt);
    return InputDeviceTracker::Current();
  }
  // The tap is only queued here; a test steps once to see the touch and once more for the finger
  // to lift.
  void TapScreen() { input.TapScreen(0, {100.0F, 100.0F}); }

  engine::VirtualInput input;
  std::vector<std::string> events;

 private:
  // Kept as members so that the subscriptions last for the whole test and not just for Boot.
  engine::Subscription changed_, disconnected_;
};

auto PadAtLaunch = [](engine::VirtualInput& in) { in.ConnectPad(0, "Gamepad", At::Startup()); };

TEST_F(InputDeviceTrackerTest, TheStartDeviceFollowsThePlatform) {
  struct Case {
    const char* name;
    DeviceProfileData profile;
    std::function<void(engine::VirtualInput&)> launch;
    Device expected;
  };
  // A joystick with an empty name does not count as a pad, so that phone stays on touch, while a
  // TV starts on the gamepad even with no joystick listed.
  const std::vector<Case> cases{
      {"phone", DeviceProfileData::Phone(), {}, Device::Touch},
      {"phone with a keyboard", DeviceProfileData::PhoneWithKeyboard(), {}, Device::KeyboardMouse},
      {"tv without any joystick name", DeviceProfileData::AndroidTv(), {}, Device::Gamepad},
      {"chromebook", DeviceProfileData::Chromebook(), {}, Device::KeyboardMouse},
      {"play games pc", DeviceProfileData::PlayGamesPc(), {}, Device::KeyboardMouse},
      {"desktop", DeviceProfileData::Desktop(), {}, Device::KeyboardMouse},
      {"editor", DeviceProfileData::Editor(), {}, Device::Touch},
      {"phone with a pad", DeviceProfileData::Phone(), PadAtLaunch, Device::Gamepad},
      {"phone with a nameless joystick", DeviceProfileData::Phone(),
       [](engine::VirtualInput& in) { in.ConnectPad(0, "", At::Startup()); }, Device::Touch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.profile, c.launch);
    EXPECT_EQ(InputDeviceTracker::Current(), c.expected);
    // Both a keyboard and a gamepad count as a device here; touch alone does not.
    EXPECT_EQ(InputDeviceTracker::UsesDevice(), c.expected != Device::Touch);
    // The Chromebook and the desktop also start on the keyboard, yet neither is reported as a PC.
    EXPECT_EQ(InputDeviceTracker::IsPc(), std::string(c.name) == "play games pc");
    EXPECT_TRUE(log().Warnings().empty());
  }
}

TEST_F(InputDeviceTrackerTest, AGamepadButtonAsWellAsAKeySwitchesAtTheNextFrame) {
  Boot(DeviceProfileData::PhoneWithKeyboard(), PadAtLaunch);
  TapScreen();
  EXPECT_EQ(Step(), Device::Touch);
  Tick();  // the finger lifts
  input.PressPadButton(0, 4);
  EXPECT_EQ(Step(), Device::Gamepad);
  input.Tap(KeyCode::W);
  EXPECT_EQ(Step(), Device::KeyboardMouse);
  input.Press(KeyCode::JoystickButton0);  // a remote's button without a pad name
  EXPECT_EQ(Step(), Device::Gamepad);
}

TEST_F(InputDeviceTrackerTest, EscapeIsTheBackKeyOnlyOnAPhoneWithoutKeyboard) {
  struct Case {
    const char* name;
    DeviceProfileData profile;
    // The device expected after Escape, and also after the back button that follows it.
    Device afterEscape;
  };
  const Case cases[] = {
      {"phone", DeviceProfileData::Phone(), Device::Touch},
      {"phone with a keyboard", DeviceProfileData::PhoneWithKeyboard(), Device::KeyboardMouse},
      {"chromebook", DeviceProfileData::Chromebook(), Device::KeyboardMouse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.profile);
    TapScreen();
    ASSERT_EQ(Step(), Device::Touch);
    // Lets the finger lift, so that a touch still in progress cannot hide what Escape does.
    Tick();
    input.Tap(KeyCode::Escape);
    EXPECT_EQ(Step(), c.afterEscape);
    input.PressBackButton();
    EXPECT_EQ(Step(), c.afterEscape);
    // Released before the next key, so that W alone accounts for the switch to the keyboard.
    input.ReleaseBackButton();
    input.Tap(KeyCode::W);  // any other key means a keyboard
    EXPECT_EQ(Step(), Device::KeyboardMouse);
  }
}

TEST_F(InputDeviceTrackerTest, TouchesNeverSwitchToTouchOnAPcOrATv) {
  for (const auto& profile : {DeviceProfileData::PlayGamesPc(), DeviceProfileData::AndroidTv()}) {
    Boot(profile);
    const Device start = InputDeviceTracker::Current();
    input.TouchBegin(0, {5.0F, 5.0F});
    input.TouchEnd(0, At{5});
    // The touch begins at once and ends at frame 5, so six steps cover its start, its hold and its
    // end.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Step(), start);
  }
}

TEST_F(InputDeviceTrackerTest, MouseClicksChangeNothingExceptInTheEditor) {
  Boot(DeviceProfileData::PhoneWithKeyboard());
  TapScreen();
  ASSERT_EQ(Step(), Device::Touch);
  Tick();
  for (int button : {0, 1, 2}) {
    input.Tap(engine::MouseButtonKey(button));
    EXPECT_EQ(Step(), Device::Touch);
  }

  Boot(DeviceProfileData::Editor());
  // The editor starts on touch, so a key must first move it to the keyboard; otherwise the click
  // below could not be seen to change anything.
  input.Tap(KeyCode::Space);
  ASSERT_EQ(Step(), Device::KeyboardMouse);
  input.Tap(KeyCode::Mouse0);
  EXPECT_EQ(Step(), Device::Touch);
}

TEST_F(InputDeviceTrackerTest, APadPluggedInSwitchesAtTheNextSecondCheckAndATouchSwitchesBack) {
  Boot(DeviceProfileData::Phone());
  input.ConnectPad(0, "Gamepad", At{5});  // t = 1.25 s, just after the first check
  // The pad is plugged in at frame 5, but a touch at frame 6 still finds the phone on touch, since
  // the next look for pads is not due until frame 8.
  input.TapScreen(0, {1.0F, 1.0F}, At{6});
  std::vector<Device> seen;
  for (int frame = 1; frame <= 8; ++frame) seen.push_back(Step(kQuarter));
  // Frame 4 is 1.0 s, before the pad is there, and frame 8 is 2.0 s, the first check that can find
  // it: seven times touch, then the gamepad.
  EXPECT_THAT(seen, ElementsAre(Device::Touch, Device::Touch, Device::Touch, Device::Touch, Device::Touch,
                                Device::Touch, Device::Touch, Device::Gamepad));
  EXPECT_TRUE(InputDeviceTracker::GamepadConnected());
  TapScreen();
  EXPECT_EQ(Step(kQuarter), Device::Touch);
}

TEST_F(InputDeviceTrackerTest, SticksAndTheDPadSwitchOnlyWhileNoKeyIsHeld) {
  struct Case {
    const char* name;
    int axis;
    float value;
    // Whether the deflection is enough to take over from the keyboard once the key is up; 0.9 is,
    // 0.45 is not.
    bool switches;
  };
  const Case cases[] = {
      {"left stick", PadAxis::LeftX, 0.9F, true},
      {"left stick up", PadAxis::LeftY, -0.9F, true},
      {"d-pad", PadAxis::DPadY, 1.0F, true},
      {"small deflection", PadAxis::LeftX, 0.45F, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(DeviceProfileData::PhoneWithKeyboard(), PadAtLaunch);
    input.Press(KeyCode::Q);
    ASSERT_EQ(Step(), Device::KeyboardMouse);
    // The axis stays deflected from here on, so after Q is released the same deflection is what
    // switches the device.
    input.SetPadAxis(0, c.axis, c.value);
    EXPECT_EQ(Step(), Device::KeyboardMouse);  // Q is still held
    input.Release(KeyCode::Q);
    EXPECT_EQ(Step(), c.switches ? Device::Gamepad : Device::KeyboardMouse);
  }
}

TEST_F(InputDeviceTrackerTest, LosingThePadInUseFallsBackThenReportsIt) {
  Boot(DeviceProfileData::Phone(), PadAtLaunch);
  ASSERT_THAT(events, ElementsAre("Changed:Gamepad"));
  input.DisconnectPad(0);
  // Four quarter-second frames make up the one second after which the missing pad is noticed.
  for (int i = 0; i < 4; ++i) Tick(kQuarter);
  // The order matters to listeners: by the time the loss is reported, the fallback device has
  // already been announced.
  EXPECT_THAT(events, ElementsAre("Changed:Gamepad", "Changed:Touch", "GamepadDisconnected"));
  EXPECT_FALSE(InputDeviceTracker::GamepadConnected());

  Boot(DeviceProfileData::PhoneWithKeyboard(), PadAtLaunch);
  // With the keyboard in use, the pad is only plugged in, and losing it must raise neither event.
  input.Tap(KeyCode::W);
  Tick(kQuarter);
  events.clear();
  input.DisconnectPad(0);
  // Two seconds, so at least one check for pads falls after the unplugging and the silence is not
  // just a check that never ran.
  for (int i = 0; i < 8; ++i) Tick(kQuarter);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(InputDeviceTracker::Current(), Device::KeyboardMouse);
}

TEST_F(InputDeviceTrackerTest, TheDeviceAlreadyInUseIsNotAnnouncedAgain) {
  Boot(DeviceProfileData::PhoneWithKeyboard());
  for (KeyCode k : {KeyCode::W, KeyCode::A, KeyCode::Return}) {
    input.Tap(k);
    Frames(2);
  }
  // The single event dates from start-up; the three keys confirm the keyboard without announcing
  // it again.
  EXPECT_THAT(events, ElementsAre("Changed:KeyboardMouse"));
}

TEST_F(InputDeviceTrackerTest, RegainingFocusRereadsTheKeyboard) {
  Boot(DeviceProfileData::PhoneWithKeyboard());
  // Changes the keyboard under the running game. The tracker does not see this by itself, and
  // losing focus does not make it look either; only regaining focus does.
  engine::DeviceProfile::Data().keyboard = engine::AndroidConfiguration::KeyboardNoKeys;
  app().RaiseFocus(false);
  EXPECT_EQ(InputDeviceTracker::Current(), Device::KeyboardMouse);
  app().RaiseFocus(true);
  EXPECT_EQ(InputDeviceTracker::Current(), Device::Touch);

  Boot(DeviceProfileData::Chromebook());
  engine::DeviceProfile::Data().keyboard = engine::AndroidConfiguration::KeyboardNoKeys;
  app().RaiseFocus(true);
  EXPECT_EQ(InputDeviceTracker::Current(), Device::KeyboardMouse);  // desktop-like
}

TEST_F(InputDeviceTrackerTest, PlatformFailuresAreLoggedAndKeepTheFlagsSetBefore) {
  struct Case {
    const char* name;
    DeviceProfileData profile;
    engine::BridgeStep failAt;
    // How many system feature queries succeed before the next one fails; it matters only when the
    // failing step is SystemFeature.
    int featuresBefore;
    Device expected;
    std::vector<std::string> warnings;
  };
  // The two detections fail separately and log separately, so a case can expect either warning or
  // both, platform first.
  const std::string platform = "[InputDeviceTracker] Platform detection failed: bridge down";
  const std::string keyboard = "[InputDeviceTracker] Keyboard detection failed: bridge down";
  const Case cases[] = {
      {"tv failing at the first call",
       DeviceProfileData::AndroidTv(),
       engine::BridgeStep::PlayerClass,
       0,
       Device::Touch,
       {platform, keyboard}},
      {"tv failing after the tv features",
       DeviceProfileData::AndroidTv(),
       engine::BridgeStep::SystemFeature,
       2,
       Device::Gamepad,
       {platform}},
      {"keyboard query failing",
       DeviceProfileData::PhoneWithKeyboard(),
       engine::BridgeStep::Configuration,
       0,
       Device::Touch,
       {keyboard}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the cases are const and the failure is set on top of the ready-made profile.
    DeviceProfileData profile = c.profile;
    profile.failAt = c.failAt;
    profile.featureQueriesBeforeFailure = c.featuresBefore;
    profile.failureMessage = "bridge down";
    Boot(profile);
    EXPECT_EQ(InputDeviceTracker::Current(), c.expected);
    EXPECT_EQ(log().Warnings(), c.warnings);
    // Objects obtained over the bridge must be released on the failing path as well, not only when
    // detection runs through.
    EXPECT_EQ(engine::AndroidBridge::liveObjects(), 0);
  }
}

TEST_F(InputDeviceTrackerTest, TheBackKeyGuardRearmsAfterFocusResumeAndSceneLoads) {
  Boot(DeviceProfileData::Phone());
  EXPECT_TRUE(engine::Input::backButtonLeavesAppHistory().empty());
  app().RaiseFocus(false);
  app().RaisePause(true);
  // Losing focus and pausing write nothing; the guard acts on the way back.
  EXPECT_TRUE(engine::Input::backButtonLeavesAppHistory().empty());
  app().RaiseFocus(true);
  app().RaisePause(false);
  engine::SceneManager::LoadScene(1);
  // Regained focus, resume and the scene load each write true and then false, which makes three
  // pairs. The true in between matters: writing false over false would leave the last value the
  // same but not re-arm anything.
  EXPECT_THAT(engine::Input::backButtonLeavesAppHistory(),
              ElementsAre(true, false, true, false, true, false));
  EXPECT_FALSE(engine::Input::backButtonLeavesApp());

  // With the guard's object inactive, a scene load must add no fourth pair, so the history stays
  // at six entries.
  engine::GameObject::Find("AndroidBackCallbackGuard")->SetActive(false);
  engine::SceneManager::LoadScene(0);
  EXPECT_EQ(engine::Input::backButtonLeavesAppHistory().size(), 6U);
}

TEST_F(InputDeviceTrackerTest, TheInputObjectsAreKeptAcrossSceneLoads) {
  Boot(DeviceProfileData::Phone());
  engine::SceneManager::LoadScene(1);
  Tick();
  for (const char* name : {"InputDeviceTracker", "AndroidBackCallbackGuard", "RaceHotkeys"}) {
    const engine::GameObject* go = engine::GameObject::Find(name);
    ASSERT_NE(go, nullptr) << name;
    // Being found by name is not enough, since a new object of the same name would pass; the
    // handle shows that the object lives outside the loaded scene.
    EXPECT_EQ(go->scene().handle, engine::SceneSystem::kDontDestroyOnLoadHandle);
  }
}

}  // namespace
}  // namespace tarn
