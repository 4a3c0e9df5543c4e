/*
 * Builds the driving canvas entirely in code and hands back pointers to its parts. Build creates
 * the root with its manager and mobile inputs first, because the dashboard and control builders
 * write their references straight into those two. Later siblings draw over earlier ones, so the
 * order of creation is also the order in which touches are offered. Parts goes the other way: it
 * starts from an existing root and recovers the same set from the references Build stored, so the
 * two have to be changed together.
 */
#include "game/vehicle/hud/VehicleCanvasBuilder.h"

#include <string>
#include <utility>

#include "engine/input/touch/TouchInput.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UiBuilder.h"
#include "game/vehicle/hud/Kestro_UIController.h"
#include "game/vehicle/hud/Kestro_UIManager.h"
#include "game/vehicle/hud/Kestro_UI_Drag.h"
#include "game/vehicle/hud/Kestro_UI_Informer.h"
#include "game/vehicle/hud/Kestro_UI_Joystick.h"
#include "game/vehicle/hud/Kestro_UI_SteeringWheelController.h"
#include "game/vehicle/input/Kestro_MobileInputs.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;

constexpr engine::Color kInvisible{1.0f, 1.0f, 1.0f, 0.0f};
// Black at 20 percent opacity, the tint each dashboard icon starts with.
constexpr engine::Color kUnlit{0.0f, 0.0f, 0.0f, 0.2f};
// The needle rests pointing down-left and sweeps 240 degrees clockwise to 8000 rpm.
constexpr float kNeedleRestAngle = 120.0f;
// Negative because a positive turn about z is anticlockwise. At 4000 rpm the needle stands at 120
// - 120 = 0, straight up; at 8000 it stands at 120 - 240 = -120, the mirror image of its rest.
constexpr float kNeedleDegreesPerRpm = -0.03f;

// Calls through these pointers must spell out every argument, since default arguments do not carry
// over to a function pointer.
constexpr auto Place = &UiBuilder::Place;
constexpr auto Stretch = &UiBuilder::Stretch;

// The size goes to the sprite and leaves the rect alone; callers give the rect the same
// measurements through Place or its parent, so a change in one place needs the other.
Image* AddImage(RectTransform* rect, const std::string& sprite, glm::vec2 size) {
  auto* image = rect->gameObject()->AddComponent<Image>();
  image->SetSprite(engine::Sprite::Create(sprite, size.x, size.y));
  return image;
}

// An image nobody sees that still takes touches (or marks a place).
Image* AddClearImage(RectTransform* rect, bool takesTouches) {
  auto* image = rect->gameObject()->AddComponent<Image>();
  image->SetColor(kInvisible);
  image->SetRaycastTarget(takesTouches);
  return image;
}

Text* AddLabel(RectTransform* parent, std::string name, std::string text, glm::vec2 anchor,
               glm::vec2 position, glm::vec2 size, int fontSize) {
  RectTransform* rect = Place(engine::ui::AddUIChild(parent, std::move(name)), anchor, position, size);
  auto* label = rect->gameObject()->AddComponent<Text>();
  label->SetFontSize(fontSize);
  label->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
  // Text takes no touches, so a finger on a label reaches whatever lies beneath it.
  label->SetRaycastTarget(false);
  label->SetText(std::move(text));
  return label;
}

// The name serves twice, as the object's name and as the sprite to load, so renaming an icon also
// changes its picture.
Image* AddIcon(RectTransform* parent, const char* name, glm::vec2 position) {
  constexpr glm::vec2 kIconSize{56.0f, 56.0f};
  RectTransform* rect = Place(engine::ui::AddUIChild(parent, name), UiBuilder::Bottom, position, kIconSize);
  Image* icon = AddImage(rect, name, kIconSize);
  icon->SetColor(kUnlit);
  icon->SetRaycastTarget(false);
  return icon;
}

// A pressure button: the image takes the touch, the controller reads it.
Kestro_UIController* AddPedal(RectTransform* parent, const char* name, glm::vec2 anchor, glm::vec2 position,
                              glm::vec2 size) {
  // As with the icons, the name also selects the sprite.
  RectTransform* rect = Place(engine::ui::AddUIChild(parent, name), anchor, position, size);
  Image* image = AddImage(rect, name, size);
  auto* button = rect->gameObject()->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(image);
  return rect->gameObject()->AddComponent<Kestro_UIController>();
}

void BuildDashboard(RectTransform* canvasRect, Kestro_UIManager& manager) {
  RectTransform* dash = Place(engine::ui::AddUIChild(canvasRect, "Dashboard"), UiBuilder::Bottom,
                              {0.0f, 0.0f}, {900.0f, 420.0f});
  // With the pivot on the bottom edge, offset 0 sets the panel flush with the bottom of the
  // screen. A centred pivot would leave 210 of its 420 units below it.
  dash->SetPivot({0.5f, 0.0f});
  manager.dashboard = dash->gameObject();

  RectTransform* dial =
      Place(engine::ui::AddUIChild(dash, "Speedometer"), UiBuilder::Bottom, {0.0f, 190.0f}, {300.0f, 300.0f});
  AddImage(dial, "Speedometer", {300.0f, 300.0f})->SetRaycastTarget(false);
  RectTransform* needle =
      Place(engine::ui::AddUIChild(dial, "Needle"), UiBuilder::Center, {0.0f, 0.0f}, {16.0f, 130.0f});
  // The pivot at the foot of the needle, placed on the dial's centre, makes it swing about its
  // base instead of its middle.
  needle->SetPivot({0.5f, 0.0f});
  // SpeedOMeter::Update takes the angle it finds on its first run as the resting one, so this has
  // to be set before then, and about the same axis as turnAxis below.
  needle->transform()->SetLocalEulerAngles({0.0f, 0.0f, kNeedleRestAngle});
  AddImage(needle, "SpeedometerNeedle", {16.0f, 130.0f})->SetRaycastTarget(false);
  manager.speedometer.needle = needle->gameObject();
  manager.speedometer.turnAxis = SpeedOMeter::TurnAxis::Z;
  manager.speedometer.multiplierRotation = kNeedleDegreesPerRpm;

  manager.speedText = AddLabel(dash, "Speed", "0", UiBuilder::Bottom, {0.0f, 215.0f}, {200.0f, 80.0f}, 64);
  // Units are labels of their own, so the value labels hold bare numbers and can be rewritten
  // without them.
  AddLabel(dash, "SpeedUnit", "km/h", UiBuilder::Bottom, {0.0f, 160.0f}, {120.0f, 30.0f}, 24);
  manager.gearText = AddLabel(dash, "Gear", "N", UiBuilder::Bottom, {0.0f, 100.0f}, {80.0f, 60.0f}, 48);
  manager.RPMText = AddLabel(dash, "RPM", "0", UiBuilder::Bottom, {-300.0f, 150.0f}, {160.0f, 50.0f}, 40);
  AddLabel(dash, "RPMUnit", "rpm", UiBuilder::Bottom, {-300.0f, 110.0f}, {120.0f, 30.0f}, 24);
  manager.totalDistance =
      AddLabel(dash, "TotalDistance", "0.00", UiBuilder::Bottom, {300.0f, 150.0f}, {160.0f, 50.0f}, 40);
  AddLabel(dash, "TotalDistanceUnit", "km", UiBuilder::Bottom, {300.0f, 110.0f}, {120.0f, 30.0f}, 24);

  // These are the indicator lamps. The left and right of VehicleCanvas are the steering buttons, a
  // different pair.
  manager.left = AddIcon(dash, "LeftIndicator", {-200.0f, 330.0f});
  manager.right = AddIcon(dash, "RightIndicator", {200.0f, 330.0f});
  manager.ABS = AddIcon(dash, "ABS", {-150.0f, 30.0f});
  manager.ESP = AddIcon(dash, "ESP", {-75.0f, 30.0f});
  manager.TCS = AddIcon(dash, "TCS", {0.0f, 30.0f});
  manager.headlights = AddIcon(dash, "Headlights", {75.0f, 30.0f});

  RectTransform* bar =
      Place(engine::ui::AddUIChild(dash, "NOS"), UiBuilder::Bottom, {0.0f, 380.0f}, {300.0f, 24.0f});
  Image* fill = AddImage(bar, "NOS", {300.0f, 24.0f});
  // A filled image draws just the share of itself given by its fill amount, so the level can
  // change without resizing the rect.
  fill->SetType(Image::Type::Filled);
  fill->SetFillMethod(Image::FillMethod::Horizontal);
  fill->SetRaycastTarget(false);
  manager.NOS = fill;
}

// Needs out.mobileInputs to be set already; it is dereferenced below without a check.
void BuildControls(RectTransform* canvasRect, VehicleCanvas& out) {
  // Stretched over the whole canvas, so the corner anchors of its children are the corners of the
  // screen.
  RectTransform* controls = Stretch(engine::ui::AddUIChild(canvasRect, "MobileControllers"));
  out.controls = controls->gameObject();

  // Offsets run from the bottom right corner, hence the negative x. Throttle and brake are both
  // 160 wide and 190 apart, which leaves a gap of 30.
  out.throttle = AddPedal(controls, "Throttle", UiBuilder::BottomRight, {-150.0f, 200.0f}, {160.0f, 240.0f});
  out.brake = AddPedal(controls, "Brake", UiBuilder::BottomRight, {-340.0f, 160.0f}, {160.0f, 160.0f});
  out.ebrake = AddPedal(controls, "Handbrake", UiBuilder::BottomRight, {-520.0f, 130.0f}, {120.0f, 120.0f});
  out.nos = AddPedal(controls, "NOS", UiBuilder::BottomRight, {-150.0f, 440.0f}, {130.0f, 130.0f});
  out.left = AddPedal(controls, "Left", UiBuilder::BottomLeft, {130.0f, 160.0f}, {160.0f, 160.0f});
  out.right = AddPedal(controls, "Right", UiBuilder::BottomLeft, {320.0f, 160.0f}, {160.0f, 160.0f});
  // Where the brake goes when the car is steered by tilting and the left side is free.
  RectTransform* fakeBrake = Place(engine::ui::AddUIChild(controls, "FakeBrakePos"), UiBuilder::BottomLeft,
                                   {200.0f, 160.0f}, {160.0f, 160.0f});

  // Wheel, joystick and steering buttons are all created, and they overlap in this corner, so the
  // layout depends on showing one kind at a time.
  RectTransform* wheel = Place(engine::ui::AddUIChild(controls, "SteeringWheel"), UiBuilder::BottomLeft,
                               {270.0f, 270.0f}, {380.0f, 380.0f});
  // The image is a child because the controller rotates the image's own rect; the parent that
  // carries the controller and the position stays still.
  RectTransform* wheelImage = Stretch(engine::ui::AddUIChild(wheel, "Wheel"));
  out.steeringWheel = wheel->gameObject()->AddComponent<Kestro_UI_SteeringWheelController>();
  // Must be assigned before the root is activated: the controller's Awake and Start return early
  // without a texture, which would leave the wheel with no rect and no touch handlers.
  out.steeringWheel->steeringWheelTexture = AddImage(wheelImage, "SteeringWheel", {380.0f, 380.0f});

  RectTransform* stick = Place(engine::ui::AddUIChild(controls, "Joystick"), UiBuilder::BottomLeft,
                               {260.0f, 240.0f}, {300.0f, 300.0f});
  AddImage(stick, "JoystickBackground", {300.0f, 300.0f});
  RectTransform* handle =
      Place(engine::ui::AddUIChild(stick, "Handle"), UiBuilder::Center, {0.0f, 0.0f}, {120.0f, 120.0f});
  // The handle lets touches through to the background, whose object carries the joystick
  // component.
  AddImage(handle, "JoystickHandle", {120.0f, 120.0f})->SetRaycastTarget(false);
  out.joystick = stick->gameObject()->AddComponent<Kestro_UI_Joystick>();
  out.joystick->backgroundSprite = stick;
  out.joystick->handleSprite = handle;

  // Parts reads the controls back from these references, so a control stored in out alone would be
  // null there.
  Kestro_MobileInputs* inputs = out.mobileInputs;
  inputs->mobileCanvas = controls->gameObject();
  inputs->throttle = out.throttle;
  inputs->brake = out.brake;
  inputs->ebrake = out.ebrake;
  inputs->nos = out.nos;
  inputs->left = out.left;
  inputs->right = out.right;
  inputs->fakeBrakePos = fakeBrake->transform();
  inputs->steeringWheel = out.steeringWheel;
  inputs->joystick = out.joystick;
}

}  // namespace

VehicleCanvas VehicleCanvasBuilder::Build(engine::Transform* parent) {
  VehicleCanvas out;
  GameObject* root = engine::ui::CreateUIObject(Name, parent);
  // Components added to an active object would wake at once, before the references they look for
  // in Awake have been assigned.
  root->SetActive(false);
  out.root = root;
  auto* rootRect = root->GetComponent<RectTransform>();
  out.canvas = root->AddComponent<engine::ui::Canvas>();
  // In this mode the steering wheel's CanvasCamera returns null, so its centre is converted to
  // screen points without a camera.
  out.canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceOverlay);
  auto* scaler = root->AddComponent<engine::ui::CanvasScaler>();
  scaler->SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution(UiBuilder::ReferenceResolution);
  // A match of 1 scales by height alone: 2400 × 1080 keeps scale 1 and gains width at the sides,
  // while a height of 1440 gives 1440 / 1080 = 1.33.
  scaler->SetMatchWidthOrHeight(1.0f);
  // Without a raycaster no touch would reach the graphics of this canvas.
  root->AddComponent<engine::ui::GraphicRaycaster>();
  out.manager = root->AddComponent<Kestro_UIManager>();
  out.mobileInputs = root->AddComponent<Kestro_MobileInputs>();
  out.manager->mobileInputs = out.mobileInputs;

  // First child, so everything else is drawn over it and takes its touches first.
  RectTransform* pad = Stretch(engine::ui::AddUIChild(rootRect, "TouchPad"));
  AddClearImage(pad, true);
  out.touchPad = pad->gameObject()->AddComponent<Kestro_UI_Drag>();
  // The drone's touch look: "WW" and "SS".
  pad->gameObject()->AddComponent<engine::TouchPad>();
  out.manager->touchPad = pad->gameObject();

  BuildDashboard(rootRect, *out.manager);
  BuildControls(rootRect, out);
  // Relies on the two calls above: BuildControls has set out.controls, and BuildDashboard has set
  // the manager's dashboard read next.
  out.manager->mobileControllers = out.controls;
  out.dashboard = out.manager->dashboard.Get();

  RectTransform* money = Place(engine::ui::AddUIChild(rootRect, "MoneyPos"), UiBuilder::TopRight,
                               {-220.0f, -80.0f}, {10.0f, 10.0f});
  out.manager->moneyPos = AddClearImage(money, false);

  RectTransform* notice =
      Place(engine::ui::AddUIChild(rootRect, "Informer"), UiBuilder::Top, {0.0f, -160.0f}, {900.0f, 60.0f});
  auto* group = notice->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  // The notice spans 900 units near the top; letting touches through keeps that strip usable for
  // the drag panel behind it.
  group->SetBlocksRaycasts(false);
  out.informer = notice->gameObject()->AddComponent<Kestro_UI_Informer>();
  out.informer->cGroup = group;
  out.informer->informerText =
      AddLabel(notice, "Text", "", UiBuilder::Center, {0.0f, 0.0f}, {900.0f, 60.0f}, 36);

  // Awake runs from here on, so a reference it needs has to be assigned above this line.
  root->SetActive(true);
  return out;
}

VehicleCanvas VehicleCanvasBuilder::Parts(engine::GameObject* root) {
  VehicleCanvas out;
  if (root == nullptr) return out;
  out.root = root;
  out.canvas = root->GetComponent<engine::ui::Canvas>();
  out.manager = root->GetComponent<Kestro_UIManager>();
  out.mobileInputs = root->GetComponent<Kestro_MobileInputs>();
  // The true argument includes inactive objects; without it a hidden drag panel would come back as
  // null.
  out.touchPad = root->GetComponentInChildren<Kestro_UI_Drag>(true);
  out.informer = root->GetComponentInChildren<Kestro_UI_Informer>(true);
  // Without a manager or mobile inputs, the parts reached through them stay null, so callers have
  // to check each one.
  if (out.manager != nullptr) {
    out.dashboard = out.manager->dashboard.Get();
    out.controls = out.manager->mobileControllers.Get();
  }
  if (const Kestro_MobileInputs* inputs = out.mobileInputs) {
    out.throttle = inputs->throttle.Get();
    out.brake = inputs->brake.Get();
    out.ebrake = inputs->ebrake.Get();
    out.nos = inputs->nos.Get();
    out.left = inputs->left.Get();
    out.right = inputs->right.Get();
    out.steeringWheel = inputs->steeringWheel.Get();
    out.joystick = inputs->joystick.Get();
  }
  return out;
}

}  // namespace tarn
