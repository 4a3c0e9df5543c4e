#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/input/VirtualInput.h"
#include "engine/input/touch/TouchInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/input/GameplayInputGate.h"
#include "game/ui/input/InputDeviceTracker.h"
#include "game/ui/input/InputInstall.h"
#include "game/ui/menu/MenuCamera.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::PadAxis;
using engine::ui::RectTransform;

constexpr float kFrame = 1.0F / 60.0F;

// The garage: the orbit camera, the orbit pad filling the screen under a canvas for
// panels, an event system; a pad plugged in on a TV, or a phone.
class MenuCameraTest : public test::AppFixture {
 protected:
  void Boot(engine::DeviceProfileData profile, bool withPad = true) {
    engine::Screen::SetResolution(1920, 1080, true);
    engine::DeviceProfile::Set(std::move(profile));
    engine::SceneManager::RegisterScene(0, "Garage", [] {});
    InstallInputHooks(app());
    input.ConnectPad(0, "Tarn Pad", engine::At::Startup());
    app().Start(0);
    events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    padCanvas = Canvas("Menu", 0);
    panels = Canvas("Panels", 1);
    if (withPad) orbitPad = AddPad();

    engine::GameObject* rig = engine::GameObject::Create("GarageVirtualCamera");
    auto* vcam = rig->AddComponent<engine::VirtualCamera>();
    orbit = vcam->AddRigComponent<engine::OrbitalBody>();
    orbit->m_FollowOffset = {0.0F, MenuCamera::DefaultHeight, -5.0F};
    vcam->AddRigComponent<engine::AimComposer>();
    camera = rig->AddComponent<MenuCamera>();
    camera->ScriptStart();
  }

  engine::TouchPad* AddPad() {
    RectTransform* rect = Stretched(padCanvas, "OrbitPad");
    rect->gameObject()->AddComponent<engine::ui::Image>();
    return rect->gameObject()->AddComponent<engine::TouchPad>();
  }

  static RectTransform* Canvas(const std::string& name, int order) {
    engine::GameObject* go = engine::ui::CreateUIObject(name);
    go->AddComponent<engine::ui::Canvas>()->SetSortingOrder(order);
    go->AddComponent<engine::ui::GraphicRaycaster>();
    return go->GetComponent<RectTransform>();
  }

  static RectTransform* Stretched(RectTransform* parent, const std::string& name) {
    RectTransform* rect = engine::ui::AddUIChild(parent, name);
    rect->SetAnchorMin({0.0F, 0.0F});
    rect->SetAnchorMax({1.0F, 1.0F});
    rect->SetSizeDelta({0.0F, 0.0F});
    return rect;
  }

  // A panel over the pad covering the screen rectangle from `min` to `max` (fractions).
  void Cover(glm::vec2 min, glm::vec2 max) {
    RectTransform* rect = engine::ui::AddUIChild(panels, "Panel");
    rect->SetAnchorMin(min);
    rect->SetAnchorMax(max);
    rect->SetSizeDelta({0.0F, 0.0F});
    rect->gameObject()->AddComponent<engine::ui::Image>();
  }

  // Frames of the main menu: the start-up component updates the camera each frame.
  void Play(float seconds) {
    const auto frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) {
      Tick(kFrame);
      camera->ScriptUpdate();
    }
  }

  void RightStick(glm::vec2 raw) { input.SetPadStick(0, PadAxis::RightX, PadAxis::RightY, raw); }

  engine::VirtualInput input;
  engine::ui::EventSystem* events = nullptr;
  RectTransform* padCanvas = nullptr;
  RectTransform* panels = nullptr;
  engine::TouchPad* orbitPad = nullptr;
  engine::OrbitalBody* orbit = nullptr;
  MenuCamera* camera = nullptr;
};

TEST_F(MenuCameraTest, AFullRightStickForOneSecondTurnsTheCamera120DegreesWhereAFingerCouldReachThePad) {
  struct Case {
    const char* name;
    engine::KeyCode key = engine::KeyCode::None;  // pressed once the pad is in use: the player changes device
    bool pad = true;
    int covered = 0;  // 5: a panel over every probe; 4: every probe but the upper right one
    bool typing = false;
    float turn = 0.0F;
  };
  const Case cases[] = {
      {"uncovered", engine::KeyCode::None, true, 0, false, 120.0F},
      {"one probe on the pad", engine::KeyCode::None, true, 4, false, 120.0F},
      {"all probes covered", engine::KeyCode::None, true, 5, false, 0.0F},
      {"a focused text field", engine::KeyCode::None, true, 0, true, 0.0F},
      {"a finger on the screen", engine::KeyCode::Mouse0, true, 0, false, 0.0F},
      {"a keyboard", engine::KeyCode::Space, true, 0, false, 0.0F},
      {"no orbit pad", engine::KeyCode::None, false, 0, false, 0.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    input = engine::VirtualInput(app());
    // A phone with the pad plugged in before start, so the pad is in use from the start.
    Boot(engine::DeviceProfileData::PhoneWithKeyboard(), c.pad);
    ASSERT_EQ(InputDeviceTracker::Current(), InputDeviceType::Gamepad);
    if (c.key == engine::KeyCode::Mouse0) {
      input.TouchBegin(1, {10.0F, 10.0F});
      input.TouchEnd(1, engine::At{engine::Time::frameCount() + 3});
    } else if (c.key != engine::KeyCode::None) {
      input.Tap(c.key);
    }
    if (c.covered == 5) Cover({0.0F, 0.0F}, {1.0F, 1.0F});
    if (c.covered == 4) {
      Cover({0.0F, 0.0F}, {1.0F, 0.6F});  // the centre and both lower probes
      Cover({0.0F, 0.6F}, {0.5F, 1.0F});  // the upper left probe
    }
    if (c.typing) {
      // A field on a small panel in a corner, clear of the probes.
      RectTransform* rect = engine::ui::AddUIChild(panels, "Nickname");
      rect->SetAnchorMin({0.0F, 0.9F});
      rect->SetAnchorMax({0.2F, 1.0F});
      rect->SetSizeDelta({0.0F, 0.0F});
      rect->gameObject()->AddComponent<engine::ui::Image>();
      engine::GameObject* field = rect->gameObject();
      field->AddComponent<engine::ui::InputField>();
      events->SetSelectedGameObject(field);
    }
    Play(0.5F);
    EXPECT_EQ(GameplayInputGate::IsTextInputFocused(), c.typing);
    EXPECT_EQ(InputDeviceTracker::Current() == InputDeviceType::Gamepad, c.key == engine::KeyCode::None);
    const float start = orbit->m_XAxis.Value;
    RightStick({1.0F, 0.0F});
    Play(1.0F);
    EXPECT_NEAR(orbit->m_XAxis.Value - start, c.turn, 1e-3F);
    EXPECT_NEAR(camera->xPos, orbit->m_XAxis.Value, 1e-6F);
    EXPECT_NEAR(orbit->m_FollowOffset.y, MenuCamera::DefaultHeight, 1e-6F);
  }
}

TEST_F(MenuCameraTest, TheHeightStaysBetweenTheFloorAndTheTop) {
  struct Case {
    bool clamp;
    float stickY;  // raw, down positive: the camera rises with the stick pulled down
    float height;
  };
  const Case cases[] = {{false, -1.0F, -0.1F}, {true, -1.0F, 0.5F}, {false, 1.0F, 3.5F}, {true, 1.0F, 3.5F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clamp " << c.clamp << ", stick " << c.stickY);
    Restart();
    input = engine::VirtualInput(app());
    Boot(engine::DeviceProfileData::AndroidTv());
    camera->clamp = c.clamp;
    RightStick({0.0F, c.stickY});
    Play(3.0F);
    EXPECT_NEAR(orbit->m_FollowOffset.y, c.height, 1e-6F);
    EXPECT_NEAR(camera->yPos, c.height, 1e-6F);
    EXPECT_NEAR(orbit->m_FollowOffset.z, -5.0F, 1e-6F);  // the distance is left alone
  }
}

TEST_F(MenuCameraTest, ADragOnTheOrbitPadTurnsAndLiftsTheCameraPerFrame) {
  Boot(engine::DeviceProfileData::Phone());
  orbitPad->sensitivity = 1.0F;
  Play(0.1F);
  const glm::vec2 centre{960.0F, 540.0F};
  events->PointerDown(centre);
  events->PointerMove(centre + glm::vec2(50.0F, 0.0F));  // one frame's drag of 50 px
  Play(1.0F / 60.0F);
  EXPECT_NEAR(orbit->m_XAxis.Value, 50.0F * MenuCamera::TouchOrbitScale, 1e-4F);  // not scaled by time
  events->PointerMove(centre + glm::vec2(50.0F, 30.0F));
  Play(1.0F / 60.0F);
  EXPECT_NEAR(orbit->m_FollowOffset.y, MenuCamera::DefaultHeight - 30.0F * kFrame, 1e-4F);
  events->PointerUp(centre);
}

TEST_F(MenuCameraTest, AMissingOrbitPadIsSoughtAtMostOnceASecond) {
  Boot(engine::DeviceProfileData::AndroidTv(), false);
  RightStick({1.0F, 0.0F});
  Play(0.25F);  // the first search found nothing
  orbitPad = AddPad();
  Play(0.5F);
  EXPECT_NEAR(orbit->m_XAxis.Value, 0.0F, 1e-6F);
  Play(0.5F);  // the next search, one second after the first, finds it
  EXPECT_GT(orbit->m_XAxis.Value, 0.0F);
  EXPECT_LT(orbit->m_XAxis.Value, 0.5F * MenuCamera::StickOrbitSpeed);

  // Hidden, it is sought again; shown, it is the same pad.
  orbitPad->gameObject()->SetActive(false);
  const float hidden = orbit->m_XAxis.Value;
  Play(0.5F);
  EXPECT_NEAR(orbit->m_XAxis.Value, hidden, 1e-6F);
}

TEST_F(MenuCameraTest, ReturnValueFacesTheCarFromTheRaisedHeight) {
  Boot(engine::DeviceProfileData::Phone());
  orbit->m_XAxis.Value = 75.0F;
  camera->ReturnValue();
  EXPECT_EQ(orbit->m_XAxis.Value, 0.0F);
  EXPECT_FLOAT_EQ(orbit->m_FollowOffset.y, 2.02F);
}

}  // namespace
}  // namespace tarn
