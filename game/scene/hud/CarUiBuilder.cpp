/*
 * Builds the driving HUD in code and returns the CarUiManager that runs it. Widgets are created
 * beneath a root that stays inactive until the end, and their handles are written into the
 * manager's public fields as they are made. Clicks and slider moves reach the manager through
 * listeners that look it up again at each call. The small helpers make one kind of widget apiece,
 * the drone's controls are laid out in a panel of their own, and the rear camera is a separate
 * object beside the canvas.
 */
#include "game/scene/hud/CarUiBuilder.h"

#include <functional>
#include <string>
#include <utility>

#include "engine/camera/Camera.h"
#include "engine/input/touch/TouchInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/modes/PoliceSignalButton.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/world/BackSideCamera.h"
#include "game/scene/world/PlayerNikname.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/settings/SliderNew.h"
#include "game/vehicle/hud/WingsHandler.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;

constexpr glm::vec2 kButton{96.0f, 96.0f};
constexpr float kRow = 108.0f;  // UI units between the bar's buttons
// Anchors are fractions of the parent, with x running left to right and y bottom to top. Offsets
// count from the anchor, so widgets tied to the right or top edge need negative ones to lie inside
// the canvas.
constexpr glm::vec2 kLeft{0.0f, 0.5f}, kRight{1.0f, 0.5f}, kTopRight{1.0f, 1.0f}, kTopLeft{0.0f, 1.0f},
    kTop{0.5f, 1.0f};

using Operation = void (CarUiManager::*)();

// Makes a button whose click runs one manager operation. The operation is a pointer to a member
// function without arguments, so anything needing a value, such as a slider, has to attach its own
// listener.
engine::ui::Button* Bound(RectTransform* parent, const std::string& name, const std::string& caption,
                          glm::vec2 anchor, glm::vec2 position, CarUiManager* ui, Operation operation) {
  engine::ui::Button* button = UiBuilder::AddButton(parent, name, caption, "", anchor, position, kButton);
  // The listener keeps a Ref instead of the raw pointer and tests it at each click, so a click
  // that finds no manager does nothing.
  engine::Ref<CarUiManager> target(ui);
  button->onClick.AddListener([target, operation] {
    if (CarUiManager* bar = target.Get()) (bar->*operation)();
  });
  return button;
}

// Returns the image on the button's own object, its background. This is the one the manager
// recolours or swaps between on and off sprites, while the result of IconOf is tinted separately.
engine::ui::Image* ImageOf(engine::ui::Button* button) {
  return button->gameObject()->GetComponent<engine::ui::Image>();
}

// An icon over the button's background, tinted apart from it.
engine::ui::Image* IconOf(engine::ui::Button* button, const std::string& name) {
  // At 0.6 of the button's 96 units the icon is 57.6 units wide, which leaves a border of 19.2 on
  // each side where the background's state stays visible.
  RectTransform* icon = UiBuilder::Child(button->GetComponent<RectTransform>(), name, UiBuilder::Center,
                                         {0.0f, 0.0f}, kButton * 0.6f);
  engine::ui::Image* image = UiBuilder::AddImage(icon, UiBuilder::Sprite(name, kButton * 0.6f));
  // The icon lies over the button, so it is kept out of hit testing and touches there are resolved
  // against the button's own image.
  image->SetRaycastTarget(false);
  return image;
}

engine::ui::TextGraphic* CaptionOf(engine::ui::Button* button) {
  return button->gameObject()->GetComponentInChildren<engine::ui::TextGraphic>(true);
}

// Adds a new group at each call without looking for an existing one, so call it once per object.
engine::ui::CanvasGroup* Group(RectTransform* rect) {
  return rect->gameObject()->AddComponent<engine::ui::CanvasGroup>();
}

// Makes a plain horizontal-sized slider with its own picture. Callers add their listeners after it
// returns, so setting up the range and the starting value here cannot reach the manager.
engine::ui::Slider* AddSlider(RectTransform* parent, const std::string& name, glm::vec2 position, float min,
                              float max, float value) {
  RectTransform* rect = UiBuilder::Child(parent, name, UiBuilder::Center, position, {300.0f, 40.0f});
  UiBuilder::AddImage(rect, UiBuilder::Sprite(name, {300.0f, 40.0f}));
  auto* slider = rect->gameObject()->AddComponent<engine::ui::Slider>();
  // The limits go in before the value, so that the value is placed within its final range and not
  // within whatever range a new slider starts with.
  slider->SetMinValue(min);
  slider->SetMaxValue(max);
  slider->SetValueWithoutNotify(value);
  return slider;
}

// A spring-back slider: its knob runs from -100 to 100 about the centre.
SliderNew* AddSpringSlider(RectTransform* parent, const std::string& name, glm::vec2 position, float min,
                           float max, float start) {
  // The knob has its own scale, and min, max and start belong to the value that SliderNew holds.
  // The drone's field of view, for example, starts at 60 within 20 to 100 while its knob rests at
  // 0.
  engine::ui::Slider* knob = AddSlider(parent, name, position, -100.0f, 100.0f, 0.0f);
  knob->SetDirection(engine::ui::Slider::Direction::BottomToTop);
  auto* spring = knob->gameObject()->AddComponent<SliderNew>();
  spring->slider = knob;
  spring->minValue = min;
  spring->maxValue = max;
  // Both fields get the start, so the current value and the value kept as the starting point agree
  // before the first drag.
  spring->value = spring->startValue = start;
  auto* trigger = knob->gameObject()->AddComponent<engine::ui::EventTrigger>();
  engine::Ref<SliderNew> ref(spring);
  // Press and release bracket a drag: the first calls StartDrag and the second StopSlider. Both
  // entries sit on the knob's own object and share one Ref to the spring.
  trigger->AddEntry(engine::ui::EventTriggerType::PointerDown).AddListener([ref](engine::ui::BaseEventData&) {
    if (SliderNew* s = ref.Get()) s->StartDrag();
  });
  trigger->AddEntry(engine::ui::EventTriggerType::PointerUp).AddListener([ref](engine::ui::BaseEventData&) {
    if (SliderNew* s = ref.Get()) s->StopSlider();
  });
  return spring;
}

// Lays out the drone's controls on two levels. What should fade sits under the controls object,
// whose group goes into offPanelsDrone; the hide button hangs directly on the panel with a group
// of its own. Moving that button under the controls would make it fade together with them, and the
// player could lose the way to bring them back.
void BuildDronePanel(RectTransform* bar, CarUiManager* ui) {
  RectTransform* panel = UiBuilder::Stretched(bar, "DronePanel");
  ui->panelDrone = panel->gameObject();
  RectTransform* controls = UiBuilder::Stretched(panel, "DroneControls");
  ui->offPanelsDrone.emplace_back(Group(controls));

  engine::ui::Button* hide =
      Bound(panel, "DroneHide", "", kTopLeft, {180.0f, -70.0f}, ui, &CarUiManager::HideCanvas);
  ui->hideBtn = Group(hide->GetComponent<RectTransform>());

  RectTransform* stick =
      UiBuilder::Child(controls, "DroneJoystick", {0.0f, 0.0f}, {220.0f, 220.0f}, {260.0f, 260.0f});
  UiBuilder::AddImage(stick, UiBuilder::Sprite("DroneJoystick", {260.0f, 260.0f}));
  stick->gameObject()->AddComponent<engine::TouchStick>();  // feeds "Horizontal" and "Vertical"
  ui->droneJoystick = stick->gameObject();

  engine::Ref<CarUiManager> target(ui);
  // The four plain sliders are stacked 50 units apart, from -300 down to -450. Each is 40 high, so
  // 10 units remain between neighbours; a further one should keep that step.
  ui->rotSlider = AddSlider(controls, "DroneRotation", {0.0f, -300.0f}, -180.0f, 180.0f, 0.0f);
  ui->rotSlider->onValueChanged.AddListener([target](float v) {
    if (CarUiManager* bar2 = target.Get()) bar2->ChangeRotation(v);
  });
  ui->fovSlider = AddSlider(controls, "DroneFov", {0.0f, -350.0f}, 20.0f, 100.0f, 60.0f);
  ui->speedSlider = AddSlider(controls, "DroneSpeed", {0.0f, -400.0f}, 1.0f, 10.0f, 5.0f);
  ui->speedSlider->onValueChanged.AddListener([target](float v) {
    if (CarUiManager* bar2 = target.Get()) bar2->ChangeSpeed(v);
  });
  ui->sensSlider = AddSlider(controls, "DroneSensitivity", {0.0f, -450.0f}, 1.0f, 10.0f, 6.0f);
  ui->sensSlider->onValueChanged.AddListener([target](float v) {
    if (CarUiManager* bar2 = target.Get()) bar2->ChangeSens(v);
  });
  SliderNew* fov = AddSpringSlider(controls, "DroneFovSpring", {-700.0f, 0.0f}, 20.0f, 100.0f, 60.0f);
  // ChangeFov takes the slider and not a number, so the listener carries a second Ref and resolves
  // it when the value changes. Height below is wired the same way.
  engine::Ref<SliderNew> fovRef(fov);
  fov->onValueChanged.AddListener([target, fovRef] {
    if (CarUiManager* bar2 = target.Get()) bar2->ChangeFov(fovRef.Get());
  });
  ui->fovSliderNew = fov;
  // The range is symmetric about its start of 0, so a centred knob means no movement up or down
  // and the two directions are equally strong.
  SliderNew* height = AddSpringSlider(controls, "DroneHeight", {700.0f, 0.0f}, -1.0f, 1.0f, 0.0f);
  height->endRevert = true;
  height->isPhysicsStep = true;
  engine::Ref<SliderNew> heightRef(height);
  height->onValueChanged.AddListener([target, heightRef] {
    if (CarUiManager* bar2 = target.Get()) bar2->ChangeHeight(heightRef.Get());
  });
  ui->heightSliderNew = height;

  // These four buttons run leftwards from -420 in steps of 110, which leaves 14 units between
  // buttons 96 wide. They are children of the controls and so fade with them.
  engine::ui::Button* look =
      Bound(controls, "DroneLookCar", "", kTopRight, {-420.0f, -70.0f}, ui, &CarUiManager::LookTarget);
  ui->lookCarImage = ImageOf(look);
  ui->lookCarIcon = IconOf(look, "LookCarIcon");
  engine::ui::Button* carInput =
      Bound(controls, "DroneCarInput", "", kTopRight, {-530.0f, -70.0f}, ui, &CarUiManager::OnCarInput);
  ui->carInputImage = ImageOf(carInput);
  ui->carInputIcon = IconOf(carInput, "CarInputIcon");
  engine::ui::Button* fast =
      Bound(controls, "DroneFast", "", kTopRight, {-640.0f, -70.0f}, ui, &CarUiManager::ChangeSpeedDrone);
  ui->droneSpeedImage = ImageOf(fast);
  ui->droneSpeedIcon = IconOf(fast, "DroneSpeedIcon");
  Bound(controls, "DroneReset", "", kTopRight, {-750.0f, -70.0f}, ui, &CarUiManager::ResetSliderValue);
  // The panel's own active flag is cleared, so waking the root at the end of Build does not bring
  // it up. It has to be activated separately through panelDrone.
  panel->gameObject()->SetActive(false);
}

}  // namespace

// Creates the rear camera first, then the inactive root with its manager, then the widgets, and
// wakes the root last. New widgets belong before that final activation, with their handles stored
// in the manager. The scene's parent owns both top-level objects; the caller receives a plain
// pointer to the manager.
CarUiManager* CarUiBuilder::Build(engine::Transform* parent, MainUIController* mainUi, bool driftTrace) {
  // The rear camera: its picture is the HUD's rear-view image; it looks back and is off
  // until the rear view is switched on.
  engine::GameObject* rear = engine::GameObject::Create("BackSideCamera");
  rear->transform()->SetParent(parent, false);
  engine::GameObject* lens = engine::GameObject::Create("RearCamera");
  lens->transform()->SetParent(rear->transform(), false);
  // The half turn about the vertical axis is on the child, which leaves the parent object free to
  // be placed and turned with the car's own heading.
  lens->transform()->SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
  auto* camera = lens->AddComponent<engine::Camera>();
  camera->SetEnabled(false);
  rear->AddComponent<BackSideCamera>()->_camera = camera;

  engine::GameObject* root = engine::ui::CreateUIObject("CarUi");
  root->transform()->SetParent(parent, false);
  UiBuilder::AddCanvas(root, SortingOrder);
  RectTransform* bar = UiBuilder::Stretch(root->GetComponent<RectTransform>());
  // Made inactive so that every reference is in place before the bar wakes.
  root->SetActive(false);
  auto* ui = root->AddComponent<CarUiManager>();
  // Start reads this flag to choose the drift preset, so it has to be set before the root is
  // activated.
  ui->DriftTrace = driftTrace;
  ui->mainUIController = mainUi;
  ui->nickMat = PlayerNikname::PlateMaterial();
  // These two must be loaded before the left column is built, because the loops after it copy them
  // onto the toggles. The drone pair is kept apart because DrawDroneToggle uses its own sprites.
  ui->activeSprite = UiBuilder::Sprite("ToggleOn", kButton);
  ui->inactiveSprite = UiBuilder::Sprite("ToggleOff", kButton);
  ui->activeDroneImage = UiBuilder::Sprite("DroneToggleOn", kButton);
  ui->inactiveDroneImage = UiBuilder::Sprite("DroneToggleOff", kButton);

  RectTransform* right = UiBuilder::Stretched(bar, "RightButtons");
  RectTransform* left = UiBuilder::Stretched(bar, "LeftButtons");
  // One group per column lets a single alpha fade everything below it, the wings button included.
  // The buttons placed directly on the bar, among them the hide-all button, are outside both
  // groups and are not affected by them.
  ui->allCanvasDataAlpha = {engine::Ref<engine::ui::CanvasGroup>(Group(right)),
                            engine::Ref<engine::ui::CanvasGroup>(Group(left))};

  // The right-hand column: rear view, lights and indicators.
  engine::ui::Button* rearView = Bound(right, "RearView", "", kRight, {-70.0f, 2.0f * kRow}, ui,
                                       &CarUiManager::ToggleBacksideCameraState);
  // The whole object is kept here, unlike the indicators next to it, because the manager fetches
  // the image from it when tinting.
  ui->backSidecameraBtn = rearView->gameObject();
  ui->lightCar =
      ImageOf(Bound(right, "Headlights", "", kRight, {-70.0f, kRow}, ui, &CarUiManager::MainLights));
  ui->leftIndicator =
      ImageOf(Bound(right, "LeftTurn", "", kRight, {-70.0f, 0.0f}, ui, &CarUiManager::LeftIndicator));
  ui->rightIndicator =
      ImageOf(Bound(right, "RightTurn", "", kRight, {-70.0f, -kRow}, ui, &CarUiManager::RightIndicator));
  ui->emergencyIndicator = ImageOf(
      Bound(right, "Hazard", "", kRight, {-70.0f, -2.0f * kRow}, ui, &CarUiManager::EmergencyIndicator));
  // The wings button, hidden until the player's car mounts a part with movable wings.
  RectTransform* wingsHolder = UiBuilder::Stretched(right, "Wings");
  // This button takes the sixth place of the column, at -3 * 108 = -324. It is made without a
  // manager operation because WingsHandler receives it and looks after it.
  engine::ui::Button* wingsButton = UiBuilder::AddButton(wingsHolder, WingsHandler::ButtonName, "", "",
                                                         kRight, {-70.0f, -3.0f * kRow}, kButton);
  // The handler lives on the holder and not on the button, so it does not depend on the button
  // being active. Its three references are filled in while the root is still asleep.
  auto* wings = wingsHolder->gameObject()->AddComponent<WingsHandler>();
  wings->_button = wingsButton;
  wings->wings = IconOf(wingsButton, "WingsIcon");
  wings->_canvasGroup = Group(wingsButton->GetComponent<RectTransform>());

  // The left-hand column: driving aids and handling presets.
  auto toggle = [&](const char* name, const char* caption, float row, Operation operation,
                    engine::Ref<engine::ui::Image>& image, engine::Ref<engine::ui::TextGraphic>& text) {
    // The row is a multiple of kRow from the middle of the left edge: row 2 lies at 216, row 0 at
    // 0 and row -2 at -216. The image and text references are outputs, filled so that DrawToggle
    // can later repaint both parts.
    engine::ui::Button* button = Bound(left, name, caption, kLeft, {70.0f, row * kRow}, ui, operation);
    image = ImageOf(button);
    text = CaptionOf(button);
    return button;
  };
  toggle("EspToggle", "ESP", 2.0f, &CarUiManager::EspStatus, ui->espImage, ui->espText);
  toggle("AbsToggle", "ABS", 1.0f, &CarUiManager::AbsStatus, ui->absImage, ui->absText);
  toggle("TcsToggle", "TCS", 0.0f, &CarUiManager::TcsStatus, ui->tcsImage, ui->tcsText);
  toggle("DriftToggle", "Drift", -1.0f, &CarUiManager::StatusDrift, ui->driftImage, ui->driftText);
  // Arcade also needs its object stored, because Start hides the whole button online.
  ui->arcadeInput =
      toggle("ArcadeToggle", "Arcade", -2.0f, &CarUiManager::ArcadeInput, ui->arcadeImage, ui->arcadeText)
          ->gameObject();
  // Gives the toggles their first look: the three aids appear on, the two presets off. That
  // matches the normal preset, and Start repaints them for a drift map.
  for (const auto& image : {ui->espImage, ui->absImage, ui->tcsImage}) image->SetSprite(ui->activeSprite);
  for (const auto& image : {ui->driftImage, ui->arcadeImage}) image->SetSprite(ui->inactiveSprite);
  engine::ui::Button* drone =
      Bound(left, "Drone", "", kLeft, {70.0f, -3.0f * kRow}, ui, &CarUiManager::Drone);
  ui->droneImage = ImageOf(drone);
  ui->droneIcon = IconOf(drone, "DroneIcon");
  drone->gameObject()->SetActive(false);  // shown in a room with a password

  // Along the top: teleport and respawn, chat and players, the hide-all toggle.
  ui->teleportBtn = Bound(bar, "Teleport", "", kTopRight, {-70.0f, -70.0f}, ui, &CarUiManager::Teleport);
  // Teleport is outside the two column groups, so it is listed here as a whole object.
  ui->canvasBtn = {engine::Ref<engine::GameObject>(ui->teleportBtn->gameObject())};
  ui->chatBtn = UiBuilder::AddButton(bar, "Chat", "", "", kTop, {-60.0f, -70.0f}, kButton)->gameObject();
  // The siren of the police car; it shows itself when a police car's lights appear.
  engine::ui::Button* siren =
      UiBuilder::AddButton(bar, "PoliceSignalBtn", "", "", kTopRight, {-190.0f, -70.0f}, kButton);
  // The signal component gets two images, the button's background and a full-size flash stretched
  // over it. As with the icons, the flash takes no touches.
  auto* signal = siren->gameObject()->AddComponent<PoliceSignalButton>();
  signal->signal = ImageOf(siren);
  RectTransform* flash = UiBuilder::Stretched(siren->GetComponent<RectTransform>(), "SirenFlash");
  signal->fade = UiBuilder::AddImage(flash, UiBuilder::Sprite("SirenFlash", kButton));
  signal->fade->SetRaycastTarget(false);
  ui->playerListBtn =
      UiBuilder::AddButton(bar, "Players", "", "", kTop, {60.0f, -70.0f}, kButton)->gameObject();
  // Both fields name the same object, so hiding the list while the drone flies and hiding the
  // button offline act on one active flag.
  ui->playerList = ui->playerListBtn;
  engine::ui::Button* hideAll =
      Bound(bar, "HideHud", "", kTopLeft, {70.0f, -70.0f}, ui, &CarUiManager::StatusCanvas);
  ui->canvasHideImage = ImageOf(hideAll);
  ui->canvasHideIcon = IconOf(hideAll, "HideAllIcon");
  // The slider rests 30 units below the top edge and its hidden place lies 30 above it, so putting
  // it away is a move of 60 units upwards.
  RectTransform* slider = UiBuilder::Child(bar, "TopSliderBtn", kTop, {0.0f, -30.0f}, {160.0f, 50.0f});
  UiBuilder::AddImage(slider, UiBuilder::Sprite("TopSliderBtn", {160.0f, 50.0f}));
  Group(slider);
  ui->topSliderBtn = slider;
  // This is an empty rectangle without an image: it supplies a position and draws nothing. It
  // shares the slider's anchor and size, so the two anchored positions can be compared directly.
  ui->fakePosTopSliderBtn =
      UiBuilder::Child(bar, "TopSliderHiddenPlace", kTop, {0.0f, 30.0f}, {160.0f, 50.0f});

  RectTransform* picture = UiBuilder::Child(bar, "BackSideView", kTop, {0.0f, -200.0f}, {480.0f, 200.0f});
  UiBuilder::AddImage(picture, UiBuilder::Sprite("BackSideView", {480.0f, 200.0f}));
  ui->_rawImage = picture->gameObject();
  // Hidden to match the disabled camera and the flag that Awake clears; the manager shows it when
  // it switches the rear view on.
  picture->gameObject()->SetActive(false);

  BuildDronePanel(bar, ui);
  // From here the manager's life methods can run, so a reference filled in after this line could
  // be missed by them.
  root->SetActive(true);
  return ui;
}

}  // namespace tarn
