/*
 * Turns taps, drags and drop-down choices of the showroom screen into calls on the customisation
 * manager, the input manager, the showroom camera and the global component settings. The elements
 * keep no car state of their own: picks go out through the customisation manager, while the
 * dashboard button and the needle look up the scene's active car again at each use. The dashboard
 * button acts first and then reads the car's switches back to set its image. Elements that listen
 * to events subscribe in OnEnable and let go in OnDisable, so the two must stay paired.
 */
#include "game/vehicle/customization/Kestro_UI_Kit.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/ui/Dropdown.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Image.h"
#include "game/vehicle/Kestro.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/Kestro_Settings.h"
#include "game/vehicle/camera/Kestro_ShowroomCamera.h"
#include "game/vehicle/customization/Kestro_CustomizationApplier.h"
#include "game/vehicle/customization/Kestro_CustomizationManager.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/input/Kestro_InputManager.h"

namespace tarn {

namespace {

// Null when there is no scene manager or no active player car, so callers check the result before
// using it.
Kestro_CarController* ActiveCar() {
  const Kestro_SceneManager* scene = Kestro_SceneManager::Existing();
  return scene != nullptr ? scene->activePlayerVehicle.Get() : nullptr;
}

}  // namespace

// ---- picks through the customisation manager ----

engine::Color Kestro_UI_Color::ColorOf(PickedColor picked) {
  // There is no default label, so a compiler with switch warnings on can point out a colour added
  // to the enum but not here.
  switch (picked) {
    case PickedColor::Orange:
      return {1.0f, 0.5f, 0.0f, 1.0f};
    case PickedColor::Red:
      return {1.0f, 0.0f, 0.0f, 1.0f};
    case PickedColor::Green:
      return {0.0f, 1.0f, 0.0f, 1.0f};
    case PickedColor::Blue:
      return {0.0f, 0.0f, 1.0f, 1.0f};
    case PickedColor::Black:
      return {0.0f, 0.0f, 0.0f, 1.0f};
    case PickedColor::White:
      return {1.0f, 1.0f, 1.0f, 1.0f};
    case PickedColor::Cyan:
      return {0.0f, 1.0f, 1.0f, 1.0f};
    case PickedColor::Magenta:
      return {1.0f, 0.0f, 1.0f, 1.0f};
    case PickedColor::Pink:
      return {1.0f, 0.75f, 0.8f, 1.0f};
  }
  // Reached only when the field holds a number outside the enum, for example 9 cast to
  // PickedColor; such a value paints white.
  return {1.0f, 1.0f, 1.0f, 1.0f};
}

void Kestro_UI_Color::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
  Kestro_CustomizationManager::Instance()->Paint(ColorOf(_pickedColor));
}

void Kestro_UI_Upgrade::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
  Kestro_CustomizationManager* desk = Kestro_CustomizationManager::Instance();
  // No level number is passed: the car's upgrade manager adds one to the current level itself, so
  // one tap is one step, and a tap at level 5 is refused there.
  switch (upgradeClass) {
    case UpgradeClass::Speed:
      desk->UpgradeSpeed();
      break;
    case UpgradeClass::Handling:
      desk->UpgradeHandling();
      break;
    case UpgradeClass::Brake:
      desk->UpgradeBrake();
      break;
  }
}

void Kestro_UI_Wheel::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
  Kestro_CustomizationManager::Instance()->ChangeWheels(wheelIndex);
}

void Kestro_UI_Spoiler::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
  // The index goes on unchecked. The spoiler manager shows none for an index outside its list, so
  // a button with -1 takes the spoiler off.
  Kestro_CustomizationManager::Instance()->Spoiler(index);
}

void Kestro_UI_Siren::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
  Kestro_CustomizationManager::Instance()->Siren(index);
}

// ---- dashboard button ----

void Kestro_UI_DashboardButton::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
  using B = ButtonType;
  // The action goes to the input manager and not straight to the car, so this switch needs no
  // active car. A new button type with an on/off state needs a case here and another in Refresh.
  switch (buttonType) {
    case B::StartEngine:
      Kestro_InputManager::StartEngine();
      break;
    case B::StopEngine:
      Kestro_InputManager::StopEngine();
      break;
    case B::ABS:
      Kestro_InputManager::ABS();
      break;
    case B::ESP:
      Kestro_InputManager::ESP();
      break;
    case B::TCS:
      Kestro_InputManager::TCS();
      break;
    case B::Headlights:
      Kestro_InputManager::LowBeamHeadlights();
      break;
    case B::LeftIndicator:
      Kestro_InputManager::IndicatorLeftlights();
      break;
    case B::RightIndicator:
      Kestro_InputManager::IndicatorRightlights();
      break;
    case B::HazardLights:
      Kestro_InputManager::Indicatorlights();
      break;
    case B::GearUp:
      Kestro_InputManager::GearShiftUp();
      break;
    case B::GearDown:
      Kestro_InputManager::GearShiftDown();
      break;
    case B::ChangeCamera:
      Kestro_InputManager::ChangeCamera();
      break;
    // SH and SteeringHelper are two values for one action, and Refresh pairs them in the same way.
    case B::SH:
    case B::SteeringHelper:
      Kestro_InputManager::SteeringHelper();
      break;
    case B::TractionHelper:
      Kestro_InputManager::TractionHelper();
      break;
    case B::AngularDragHelper:
      Kestro_InputManager::AngularDragHelper();
      break;
    case B::TurnHelper:
      Kestro_InputManager::TurnHelper();
      break;
    case B::Low:
    case B::Med:
    case B::High:
      break;
  }
  // Comes after the action so that a switch changed during the call shows at once; read earlier,
  // the image would show the state before the tap.
  Refresh();
}

void Kestro_UI_DashboardButton::Refresh() {
  engine::ui::Image* image = imageOn.Get();
  Kestro_CarController* car = ActiveCar();
  // Without an image or an active car the image keeps its last state.
  if (image == nullptr || car == nullptr) return;
  const Kestro_Stability* s = car->Stability();
  const Kestro_Lights* l = car->Lights();
  using B = ButtonType;
  // known separates "this switch is off" from "this button has no switch". Only the first may turn
  // the image off.
  bool known = true, on = false;
  switch (buttonType) {
    case B::ABS:
      // A car without the stability component counts as having the aid off, so the image is hidden
      // rather than left stale. The lights below follow the same rule.
      on = s != nullptr && s->ABS;
      break;
    case B::ESP:
      on = s != nullptr && s->ESP;
      break;
    case B::TCS:
      on = s != nullptr && s->TCS;
      break;
    case B::SH:
    case B::SteeringHelper:
      on = s != nullptr && s->steeringHelper;
      break;
    case B::TractionHelper:
      on = s != nullptr && s->tractionHelper;
      break;
    case B::AngularDragHelper:
      on = s != nullptr && s->angularDragHelper;
      break;
    case B::TurnHelper:
      on = s != nullptr && s->turnHelper;
      break;
    case B::Headlights:
      on = l != nullptr && l->lowBeamHeadlights;
      break;
    case B::LeftIndicator:
      on = l != nullptr && l->indicatorsLeft;
      break;
    case B::RightIndicator:
      on = l != nullptr && l->indicatorsRight;
      break;
    case B::HazardLights:
      on = l != nullptr && l->indicatorsAll;
      break;
    // Engine, gear, camera and Low/Med/High buttons end here, and their image stays as it was set
    // elsewhere.
    default:
      known = false;
      break;
  }
  if (known) image->SetEnabled(on);
}

void Kestro_UI_DashboardButton::OnEnable() {
  // The callback captures this, so the subscription must not outlive the enabled element;
  // OnDisable drops it.
  _vehicleChanged = Kestro_SceneManager::OnVehicleChanged().Subscribe([this] { Refresh(); });
  // Catches up with switches and car changes missed while the element was disabled.
  Refresh();
}

void Kestro_UI_DashboardButton::OnDisable() { _vehicleChanged.Reset(); }

// ---- needle and drag ----

void Kestro_UI_Dash::Update() {
  engine::GameObject* hand = needle.Get();
  const Kestro_CarController* car = ActiveCar();
  if (hand == nullptr || car == nullptr) return;
  // The angle is computed afresh from the speed each frame, so no error builds up. With
  // startingAngle 0 and multiplier 1, 80 km/h gives -80 degrees; a negative multiplier turns the
  // needle the other way. The x and y angles are set to zero.
  hand->transform()->SetLocalEulerAngles({0.0f, 0.0f, startingAngle - car->speed * needleRotationMultiplier});
}

void Kestro_UI_MobileDrag::OnDrag(engine::ui::PointerEventData& eventData) {
  if (Kestro_ShowroomCamera* camera = showroomCamera.Get()) {
    // The element handles no drag-begin event, so the flag is raised with every drag step, before
    // the camera gets the movement. OnEndDrag lowers it.
    camera->SetDrag(true);
    camera->OnDrag(eventData.delta);
  }
}

void Kestro_UI_MobileDrag::OnEndDrag(engine::ui::PointerEventData& /*eventData*/) {
  if (Kestro_ShowroomCamera* camera = showroomCamera.Get()) camera->SetDrag(false);
}

// ---- drop-downs ----

void Kestro_UI_SetBehaviorType::OnEnable() {
  _dropdown = GetComponent<engine::ui::Dropdown>();
  engine::ui::Dropdown* dropdown = _dropdown.Get();
  const Kestro_Settings* settings = Kestro_Settings::Instance();
  // Leaving here keeps the drop-down's own options and adds no listener.
  if (dropdown == nullptr || settings == nullptr) return;
  std::vector<std::string> names;
  names.reserve(settings->behaviorTypes.size());
  // The names keep the order of behaviorTypes, so an option's position is also the preset index
  // that the listener hands to SetBehavior.
  for (const auto& behavior : settings->behaviorTypes) names.push_back(behavior.behaviorName);
  // OnEnable can run many times; without clearing, each run would append the presets again.
  dropdown->ClearOptions();
  dropdown->AddOptions(names);
  // Set silently, because showing the current preset is not a choice and must not apply it again.
  dropdown->SetValueWithoutNotify(settings->behaviorSelectedIndex);
  _listener = dropdown->onValueChanged.AddListener([](int index) { Kestro::SetBehavior(index); });
}

void Kestro_UI_SetBehaviorType::OnDisable() {
  // Removes the listener by the id kept from OnEnable; otherwise each re-enable would add another
  // one and a single choice would be applied several times.
  if (engine::ui::Dropdown* dropdown = _dropdown.Get()) dropdown->onValueChanged.RemoveListener(_listener);
}

void Kestro_UI_SetMobileController::OnEnable() {
  _dropdown = GetComponent<engine::ui::Dropdown>();
  engine::ui::Dropdown* dropdown = _dropdown.Get();
  const Kestro_Settings* settings = Kestro_Settings::Instance();
  if (dropdown == nullptr || settings == nullptr) return;
  dropdown->ClearOptions();
  // The order is a contract with MobileController: positions are cast to and from the enum, so
  // choosing "Steering Wheel" sends the value 2. Reordering the labels or the enumerators alone
  // would select the wrong controller.
  dropdown->AddOptions(std::vector<std::string>{"Touchscreen", "Gyro", "Steering Wheel", "Joystick"});
  dropdown->SetValueWithoutNotify(static_cast<int>(settings->mobileController));
  _listener = dropdown->onValueChanged.AddListener(
      [](int index) { Kestro::SetMobileController(static_cast<MobileController>(index)); });
}

void Kestro_UI_SetMobileController::OnDisable() {
  if (engine::ui::Dropdown* dropdown = _dropdown.Get()) dropdown->onValueChanged.RemoveListener(_listener);
}

}  // namespace tarn
