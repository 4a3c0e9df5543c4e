#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PersistentEvent.h"

namespace tarn::engine {
class Camera;
namespace ui {
class Dropdown;
class Image;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn {

class Kestro_ShowroomCamera;

// The small elements of the component set's own customisation showroom, which normal
// play never opens. A tap (pointer click) uses an element.

// Paints the car with one of the showroom's colours through the customisation manager.
class Kestro_UI_Color : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  enum class PickedColor {
    Orange = 0,
    Red = 1,
    Green = 2,
    Blue = 3,
    Black = 4,
    White = 5,
    Cyan = 6,
    Magenta = 7,
    Pink = 8
  };
  PickedColor _pickedColor = PickedColor::Orange;

  static engine::Color ColorOf(PickedColor picked);
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;
  bool WantsFrameCallbacks() const override { return false; }
};

// Raises one level of the car's upgrade manager through the customisation manager.
class Kestro_UI_Upgrade : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  enum class UpgradeClass { Speed = 0, Handling = 1, Brake = 2 };
  UpgradeClass upgradeClass = UpgradeClass::Speed;

  void OnPointerClick(engine::ui::PointerEventData& eventData) override;
  bool WantsFrameCallbacks() const override { return false; }
};

// Picks a wheel model of Kestro_ChangableWheels.
class Kestro_UI_Wheel : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  int wheelIndex = 0;
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;
  bool WantsFrameCallbacks() const override { return false; }
};

class Kestro_UI_Spoiler : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  int index = 0;
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;
  bool WantsFrameCallbacks() const override { return false; }
};

class Kestro_UI_Siren : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  int index = 0;
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;
  bool WantsFrameCallbacks() const override { return false; }
};

// Triggers the input manager's action of its name. Its "on" image follows the matching
// switch of the active car's stability aids or lights, re-read after a tap and when the
// active car changes. Low, Med and High have no action of that name and do nothing.
class Kestro_UI_DashboardButton : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  enum class ButtonType {
    StartEngine = 0,
    StopEngine = 1,
    ABS = 2,
    ESP = 3,
    TCS = 4,
    Headlights = 5,
    LeftIndicator = 6,
    RightIndicator = 7,
    Low = 8,
    Med = 9,
    High = 10,
    SH = 11,
    GearUp = 12,
    GearDown = 13,
    HazardLights = 14,
    ChangeCamera = 15,
    SteeringHelper = 16,
    TractionHelper = 17,
    AngularDragHelper = 18,
    TurnHelper = 19
  };
  ButtonType buttonType = ButtonType::StartEngine;
  engine::Ref<engine::ui::Image> imageOn;

  void OnPointerClick(engine::ui::PointerEventData& eventData) override;
  // Shows imageOn when the switch is on; buttons without a switch leave it alone.
  void Refresh();

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Subscription _vehicleChanged;
};

// Turns a showroom needle with the active car's speed: startingAngle less the speed
// (km/h) times needleRotationMultiplier, about the needle's z axis.
class Kestro_UI_Dash : public engine::Component {
 public:
  engine::Ref<engine::Camera> dashCamera;
  engine::Ref<engine::GameObject> needle;
  float needleRotationMultiplier = 1.0f;
  float startingAngle = 0.0f;  // degrees

  void Update() override;
};

// Passes drags to the showroom camera.
class Kestro_UI_MobileDrag : public engine::Component,
                             public engine::ui::IDragHandler,
                             public engine::ui::IEndDragHandler {
 public:
  engine::Ref<Kestro_ShowroomCamera> showroomCamera;

  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnEndDrag(engine::ui::PointerEventData& eventData) override;
  bool WantsFrameCallbacks() const override { return false; }
};

// A drop-down of the settings' handling presets showing the selected one; choosing one
// applies it to the component set.
class Kestro_UI_SetBehaviorType : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::ui::PersistentEvent<int>::ListenerId _listener{};
  engine::Ref<engine::ui::Dropdown> _dropdown;
};

// A drop-down of the on-screen controller types showing the settings' one; choosing one
// sets it.
class Kestro_UI_SetMobileController : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::ui::PersistentEvent<int>::ListenerId _listener{};
  engine::Ref<engine::ui::Dropdown> _dropdown;
};

}  // namespace tarn
