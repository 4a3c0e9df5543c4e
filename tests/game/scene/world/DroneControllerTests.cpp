// The drone as a driving scene holds it: flown by the on-screen stick and the touch
// look, or by a keyboard's arrows and a pad's D-pad and right stick, lifted by the
// HUD's height slider that Q/E and the shoulder buttons drive.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "engine/input/touch/TouchInput.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "game/scene/hud/CarUiBuilder.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/world/DroneController.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/input/InputInstall.h"
#include "game/ui/settings/SliderNew.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::DeviceProfileData;
using engine::KeyCode;
using engine::PadAxis;
using engine::TouchInput;

constexpr float kStep = 0.02f;  // s: one physics step per frame

enum class Device { Phone, Keyboard, Pad };

DeviceProfileData Profile(Device d) {
  switch (d) {
    case Device::Phone:
      return DeviceProfileData::Phone();
    case Device::Keyboard:
      return DeviceProfileData::PhoneWithKeyboard();
    case Device::Pad:
      break;
  }
  return DeviceProfileData::AndroidTv();
}

// A driving scene's registry, main UI and HUD bar, an event system, and the drone as
// the scene builder makes it, flying.
class DroneTest : public test::AppFixture {
 protected:
  // The scene's builder runs inside Start and fills events, hud and drone, so those pointers are
  // usable only after it. The screen, device profile, input hooks and pad are set up before it,
  // and the drone is switched on one frame later, once the scene is up.
  void Boot(Device device) {
    engine::Screen::SetResolution(1920, 1080, true);
    engine::DeviceProfile::Set(Profile(device));
    engine::SceneManager::RegisterScene(0, "Road", [this] {
      engine::GameObject::Create("Linker")->AddComponent<Linker>();
      events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
      auto* mainUi = engine::GameObject::Create("MainUI")->AddComponent<MainUIController>();
      hud = CarUiBuilder::Build(mainUi->transform(), mainUi);
      mainUi->carUiManager = hud;
      drone = DroneController::Build(nullptr);
    });
    InstallInputHooks(app());
    if (device == Device::Pad) input.ConnectPad(0, "Tarn Pad", engine::At::Startup());
    app().Start(0);
    Tick(kStep);
    drone->gameObject()->SetActive(true);
    hud->panelDrone->SetActive(true);  // the HUD's drone panel, with the height slider
  }

  void Type() {
    engine::GameObject* field = engine::GameObject::Create("ChatInput");
    field->AddComponent<engine::ui::InputField>();
    events->SetSelectedGameObject(field);
    Frames(2, kStep);
    ASSERT_TRUE(GameplayInputGate::IsTextInputActive());
  }

  engine::Rigidbody* Body() const { return drone->body.Get(); }
  // SliderNew keeps a running value of its own beside the value of the knob, slider->value(); the
  // tests below read both.
  SliderNew* Height() const { return hud->heightSliderNew.Get(); }

  // Tied to one app: after Restart() the tests assign a fresh one made from the new app() before
  // they boot or press anything.
  engine::VirtualInput input;
  engine::ui::EventSystem* events = nullptr;
  CarUiManager* hud = nullptr;
  DroneController* drone = nullptr;
};

// Going up takes one block on car input and coming down gives it back; repeats in either direction
// must change nothing. The count belongs to the gate and not to the drone, so a block left behind
// would outlive it.
TEST_F(DroneTest, FlyingHoldsOneBlockOnCarInputHoweverOftenItIsActivated) {
  Boot(Device::Phone);
  EXPECT_EQ(GameplayInputGate::blockers(), 1);
  EXPECT_TRUE(GameplayInputGate::IsCarInputBlocked());
  // SetActive(true) on an active object may call nothing, so OnEnable is called by hand to bring
  // the repeat about for certain.
  drone->OnEnable();  // a second activation without landing
  drone->gameObject()->SetActive(true);
  EXPECT_EQ(GameplayInputGate::blockers(), 1);
  drone->gameObject()->SetActive(false);
  EXPECT_EQ(GameplayInputGate::blockers(), 0);
  EXPECT_FALSE(GameplayInputGate::IsCarInputBlocked());
  drone->gameObject()->SetActive(false);
  EXPECT_EQ(GameplayInputGate::blockers(), 0);

  // A scene left with the drone up gives its block back.
  drone->gameObject()->SetActive(true);
  engine::DestroyImmediate(drone->gameObject());
  EXPECT_EQ(GameplayInputGate::blockers(), 0);
}

TEST_F(DroneTest, TheBodyFloatsLightAndHeavilyDamped) {
  Boot(Device::Phone);
  Tick(kStep);
  EXPECT_FALSE(Body()->useGravity());
  EXPECT_TRUE(Body()->freezeRotation());
  EXPECT_FLOAT_EQ(Body()->mass(), 0.1f);
  EXPECT_FLOAT_EQ(Body()->drag(), 10.0f);
  EXPECT_EQ(drone->speed, 1.5f);
  EXPECT_EQ(drone->acceleration, 10.0f);
  EXPECT_EQ(drone->sensitivity, 5.0f);
}

// Each row is a fresh app with the drone unturned, so the stick's x and y come out as x and z of
// the direction. Keys and pad are weighed against the stick axis by axis: in the fifth row x is
// 0.6 from the D-pad over 0.2, and z is 0.8 from the stick over 0.5. In the typing row the D-pad
// and the on-screen stick both count for nothing.
TEST_F(DroneTest, MovementFollowsTheStickOrTheDevicesArrowsAndDPad) {
  struct Case {
    const char* name;
    Device device;
    glm::vec2 stick{0.0f};  // the on-screen stick
    std::vector<KeyCode> keys;
    glm::vec2 dpad{0.0f};  // raw, y grows downwards
    bool typing = false;
    glm::vec3 direction;
  };
  const Case cases[] = {
      {"the on-screen stick", Device::Phone, {0.5f, -0.25f}, {}, {}, false, {0.5f, 0.0f, -0.25f}},
      {"arrows",
       Device::Keyboard,
       {},
       {KeyCode::RightArrow, KeyCode::UpArrow},
       {},
       false,
       {1.0f, 0.0f, 1.0f}},
      {"a held arrow over the stick",
       Device::Keyboard,
       {0.5f, 0.5f},
       {KeyCode::LeftArrow},
       {},
       false,
       {-1.0f, 0.0f, 0.5f}},
      {"the D-pad", Device::Pad, {}, {}, {0.0f, -1.0f}, false, {0.0f, 0.0f, 1.0f}},
      {"the stick where it pushes harder",
       Device::Pad,
       {0.2f, 0.8f},
       {},
       {0.6f, 0.5f},
       false,
       {0.6f, 0.0f, 0.8f}},
      {"a pad while typing", Device::Pad, {0.5f, 0.5f}, {}, {1.0f, 0.0f}, true, {0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    input = engine::VirtualInput(app());
    Boot(c.device);
    if (c.typing) Type();
    TouchInput::SetAxis("Horizontal", c.stick.x);
    TouchInput::SetAxis("Vertical", c.stick.y);
    for (KeyCode key : c.keys) input.Press(key);
    // Only the pad device has a pad connected, so the rows for the others must not push one.
    if (c.dpad != glm::vec2(0.0f)) input.SetPadStick(0, PadAxis::DPadX, PadAxis::DPadY, c.dpad);
    Tick(kStep);
    EXPECT_NEAR(glm::length(drone->direction - c.direction), 0.0f, 1e-5f)
        << drone->direction.x << ", " << drone->direction.y << ", " << drone->direction.z;
  }
}

// Turned 90 degrees to the right, the drone's forward is +x, so the up arrow has to give +x where
// it gave +z unturned.
TEST_F(DroneTest, MovementIsInTheCamerasView) {
  Boot(Device::Keyboard);
  drone->transform()->SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));  // facing +x
  input.Press(KeyCode::UpArrow);
  Frames(2, kStep);
  EXPECT_NEAR(glm::length(drone->direction - glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
}

// The angles multiply out from sensitivity 5: a drag of 10 gives 10 × 5 × 0.02 = 1 degree in its
// one frame, and the right stick 15 × 5 = 75 degrees over a second. Unlike movement, the stick's
// look goes on while typing, and with a pad the touch drag is ignored.
TEST_F(DroneTest, TheLookTurnsThePivotByTouchOrByTheDevice) {
  struct Case {
    const char* name;
    Device device;
    glm::vec2 touch{0.0f};       // one frame of "WW" and "SS"
    glm::vec2 rightStick{0.0f};  // raw, held for a second
    bool typing = false;
    float yaw, pitch;
  };
  const Case cases[] = {
      {"a touch drag", Device::Phone, {10.0f, 4.0f}, {}, false, 10.0f * 5.0f * kStep, -4.0f * 5.0f * kStep},
      {"the right stick", Device::Pad, {}, {1.0f, 0.0f}, false, 15.0f * 5.0f, 0.0f},
      {"the right stick while typing", Device::Pad, {}, {0.0f, -1.0f}, true, 0.0f, -15.0f * 5.0f},
      {"a touch drag with a pad", Device::Pad, {10.0f, 4.0f}, {}, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    input = engine::VirtualInput(app());
    Boot(c.device);
    if (c.typing) Type();
    // rotX holds the yaw and rotY the pitch, as the order of Euler's arguments below shows.
    const float yaw0 = drone->rotX, pitch0 = drone->rotY;
    if (c.touch != glm::vec2(0.0f)) {
      TouchInput::AddDrag("WW", c.touch.x);
      TouchInput::AddDrag("SS", c.touch.y);
      Frames(2, kStep);  // read in the next frame only
    } else {
      input.SetPadStick(0, PadAxis::RightX, PadAxis::RightY, c.rightStick);
      Tick(kStep);  // the stick lands at the start of this frame
      // With the frame above this makes 50, one second; the centred stick lands at the start of
      // the last frame, which therefore adds no turn.
      Frames(49, kStep);
      input.SetPadStick(0, PadAxis::RightX, PadAxis::RightY, {0.0f, 0.0f});
      Tick(kStep);
    }
    EXPECT_NEAR(drone->rotX - yaw0, c.yaw, 1e-3f);
    EXPECT_NEAR(drone->rotY - pitch0, c.pitch, 1e-3f);
    const glm::quat expected = engine::Euler(drone->rotY, drone->rotX, 0.0f);
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared: 1 means equal.
    EXPECT_NEAR(std::abs(glm::dot(drone->rotTarget->localRotation(), expected)), 1.0f, 1e-5f);
  }
}

TEST_F(DroneTest, ADiagonalPushesAsHardAsAStraightInputAndNoAxisPassesTheTopSpeed) {
  // Short of the top speed, one step's push: the same length whatever the direction.
  float straight = 0.0f;
  for (const std::vector<KeyCode>& keys :
       std::vector<std::vector<KeyCode>>{{KeyCode::UpArrow},
                                         {KeyCode::UpArrow, KeyCode::RightArrow},
                                         {KeyCode::LeftArrow, KeyCode::DownArrow}}) {
    Restart();
    input = engine::VirtualInput(app());
    Boot(Device::Keyboard);
    // A low acceleration keeps the push of these frames under the 1.5 top speed, where the cap
    // would hide a difference in length.
    drone->acceleration = 1.0f;
    for (KeyCode key : keys) input.Press(key);
    Frames(2, kStep);
    const float push = glm::length(Body()->velocity());
    EXPECT_GT(push, 0.1f);
    EXPECT_LT(push, drone->speed);
    // The first row, a single arrow, sets the measure, so it must stay first. An unscaled diagonal
    // (1, 0, 1) would push √2 times as hard, about 1.41.
    if (straight == 0.0f) straight = push;
    EXPECT_NEAR(push, straight, 1e-4f);
  }

  // Held for two seconds at the defaults: no axis leaves a step above 1.5 m/s.
  for (const std::vector<KeyCode>& keys :
       std::vector<std::vector<KeyCode>>{{KeyCode::UpArrow}, {KeyCode::LeftArrow, KeyCode::DownArrow}}) {
    Restart();
    input = engine::VirtualInput(app());
    Boot(Device::Keyboard);
    for (KeyCode key : keys) input.Press(key);
    glm::vec3 fastest{0.0f};
    for (int frame = 0; frame < 100; ++frame) {
      Tick(kStep);
      const glm::vec3 v = Body()->velocity();
      fastest = glm::max(fastest, glm::abs(v));
    }
    // The limit is per axis, so a diagonal may run at 1.5 on both x and z, about 2.12 in length,
    // and still pass.
    EXPECT_LE(std::max({fastest.x, fastest.y, fastest.z}), 1.5f + 1e-5f);
    // At least one axis must also reach the limit, or a drone that hardly moved would pass.
    EXPECT_NEAR(std::max(fastest.x, fastest.z), 1.5f, 1e-5f);
    EXPECT_NEAR(fastest.y, 0.0f, 1e-5f);
  }
}

// One direction throws the slider's knob to its end on that side, and both together cancel to 0,
// which leaves the slider alone and the knob at 0.
TEST_F(DroneTest, TheHeightKeysDriveTheHudsSliderToOneEnd) {
  struct Case {
    const char* name;
    Device device;
    std::vector<KeyCode> keys;
    std::vector<int> buttons;
    int height;
  };
  const Case cases[] = {
      {"E", Device::Keyboard, {KeyCode::E}, {}, 1},
      {"Q", Device::Keyboard, {KeyCode::Q}, {}, -1},
      {"Q and E", Device::Keyboard, {KeyCode::Q, KeyCode::E}, {}, 0},
      {"the right shoulder", Device::Pad, {}, {5}, 1},
      {"the left shoulder", Device::Pad, {}, {4}, -1},
      {"both shoulders", Device::Pad, {}, {4, 5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    input = engine::VirtualInput(app());
    Boot(c.device);
    for (KeyCode key : c.keys) input.Press(key);
    for (int button : c.buttons) input.PressPadButton(0, button);
    Frames(2, kStep);
    EXPECT_EQ(drone->HeightInput(), c.height);
    const engine::ui::Slider* knob = Height()->slider.Get();
    EXPECT_EQ(Height()->_startSlider, c.height != 0);
    const float end = c.height > 0 ? knob->maxValue() : c.height < 0 ? knob->minValue() : 0.0f;
    EXPECT_EQ(knob->value(), end);
  }
}

// The key stays held while the panel is hidden and shown, so the slider must react to the held
// state and not to the moment of pressing. Release and landing both let go of it; landing is
// checked with no frame in between, so it has to happen on deactivation itself.
TEST_F(DroneTest, TheHeightKeysWaitForTheSliderAndLetGoOfIt) {
  Boot(Device::Keyboard);
  hud->panelDrone->SetActive(false);  // the slider hidden: E drives nothing
  input.Press(KeyCode::E);
  Frames(3, kStep);
  EXPECT_EQ(drone->HeightInput(), 0);
  EXPECT_FALSE(Height()->_startSlider);
  hud->panelDrone->SetActive(true);
  Tick(kStep);
  EXPECT_EQ(drone->HeightInput(), 1);
  EXPECT_TRUE(Height()->_startSlider);
  Frames(10, kStep);
  EXPECT_EQ(Height()->value, Height()->maxValue) << "the slider's value runs to its end";

  input.Release(KeyCode::E);
  Tick(kStep);
  EXPECT_EQ(drone->HeightInput(), 0);
  EXPECT_FALSE(Height()->_startSlider);
  EXPECT_EQ(Height()->slider->value(), 0.0f);

  input.Press(KeyCode::Q);
  Tick(kStep);
  EXPECT_TRUE(Height()->_startSlider);
  drone->gameObject()->SetActive(false);  // landing lets go of the slider
  EXPECT_FALSE(Height()->_startSlider);
}

TEST_F(DroneTest, TheHudSetsTheLensAndTheLookTarget) {
  Boot(Device::Phone);
  engine::VirtualCamera* vcam = drone->virtualCamera.Get();
  drone->ChangeFOV(35.0f);
  drone->ChangeRotation(-20.0f);
  EXPECT_EQ(vcam->m_Lens.FieldOfView, 35.0f);
  EXPECT_EQ(vcam->m_Lens.Dutch, -20.0f);

  engine::GameObject* car = engine::GameObject::Create("Car");
  car->transform()->SetPosition({10.0f, 0.0f, 10.0f});
  drone->TargetLook(car->transform());
  EXPECT_EQ(vcam->LookAt.Get(), car->transform());
  Tick(kStep);  // the camera turns to the car, 45 degrees to the right
  // The free look takes over the angle of the turned camera here, so the frame above must come
  // first.
  drone->ClearTarget();
  EXPECT_EQ(vcam->LookAt.Get(), drone->lookTarget.Get());
  // Compared as an angle difference, so 45 and -315 count as the same heading.
  EXPECT_NEAR(engine::DeltaAngle(drone->rotX, 45.0f), 0.0f, 1e-3f);
  Tick(kStep);
  // Only the direction matters, so both vectors are brought to unit length.
  const glm::vec3 look = drone->lookTarget->position() - drone->transform()->position();
  EXPECT_NEAR(glm::length(glm::normalize(look) - glm::normalize(glm::vec3(1.0f, 0.0f, 1.0f))), 0.0f, 1e-3f)
      << "the view goes on from where the car was";
}

}  // namespace
}  // namespace tarn
