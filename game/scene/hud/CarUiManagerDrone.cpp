// The drone's controls, and hiding the HUD around it.
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/CarUiManagerShared.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/OnlineRoomInfoPanel.h"
#include "game/scene/run/FreeRoomController.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/scene/world/BackSideCamera.h"
#include "game/scene/world/DroneController.h"
#include "game/ui/settings/SliderNew.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/hud/Kestro_UIManager.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

using namespace car_ui_detail;

namespace {

// ResetSliderValue writes these to the sliders, not to the drone. ResetFov serves both fovSlider
// and fovSliderNew.
constexpr float ResetRotation = 0.0f, ResetFov = 60.0f, ResetSpeed = 5.0f, ResetSensitivity = 6.0f;

// Changes the alpha and nothing else: the object stays active and its interactable and raycast
// flags keep their values. A null group is skipped, so unset references in the panel lists need no
// check by the callers.
void Fade(engine::ui::CanvasGroup* group, float alpha) {
  if (group != nullptr) group->SetAlpha(alpha);
}

// Gives null both for a null rect and for one without a CanvasGroup. Fade accepts that null, so
// the two can be chained without a test in between.
engine::ui::CanvasGroup* GroupOf(engine::ui::RectTransform* rect) {
  return rect != nullptr ? rect->GetComponent<engine::ui::CanvasGroup>() : nullptr;
}

}  // namespace

// ---- drone ----

void CarUiManager::Drone() {
  GameController* game = _gameController.Get();
  DroneController* drone = game != nullptr ? game->Drone() : nullptr;
  // Without a drone there is nothing to fly.
  if (drone == nullptr) return;
  // Read before StatusDrone runs, so the rest of the method works from the state on entry: an
  // inactive drone gives true and is launched, an active one gives false and is put away.
  const bool launch = !drone->gameObject()->activeSelf();
  game->StatusDrone(launch);
  Linker* linker = Linker::Instance();
  Kestro_UIManager* vehicleUi = linker != nullptr ? linker->Kestro_UIManager.Get() : nullptr;
  if (launch) {
    FirebaseAnalytic::SendEvent("DroneLaunch");
    DrawDroneToggle(droneImage.Get(), droneIcon.Get(), true);
    Show(panelDrone, true);
    if (vehicleUi != nullptr) Show(vehicleUi->touchPad, true);
    Show(playerList, false);
    Show(game->cameraBtn, false);
  } else {
    // Putting the drone away while its panels are faded would leave them at alpha 0 and the hide
    // button outside panelDrone, so the hiding is undone before that panel is switched off.
    if (_hided) ShowCanvas();
    // The wider hiding has its own flag, independent of _hided, and both can be set at once.
    // ShowAllCanvas does not clear the flag, so it is cleared here.
    if (_statusCanvas) {
      _statusCanvas = false;
      ShowAllCanvas();
    }
    DrawDroneToggle(droneImage.Get(), droneIcon.Get(), false);
    Show(panelDrone, false);
    if (vehicleUi != nullptr) Show(vehicleUi->touchPad, false);
    // Launching hides the player list in every mode, but it comes back only in online mode.
    Show(playerList, onlineMode);
    Show(game->cameraBtn, true);
  }
  // Runs for launch and landing alike, so the list of players does not stay open across the
  // switch.
  if (MainUIController* mainUi = mainUIController.Get())
    if (OnlineRoomInfoPanel* players = mainUi->onlineRoomInfoPanel.Get()) players->Hide();
}

// Drone() is a toggle, so the active check is what keeps this from launching a parked drone.
// Without a player car nothing happens, even if the drone is out.
void CarUiManager::OffDrone() {
  if (PlayerCar() == nullptr) return;
  const GameController* game = _gameController.Get();
  const DroneController* drone = game != nullptr ? game->Drone() : nullptr;
  if (drone != nullptr && drone->gameObject()->activeSelf()) Drone();
}

void CarUiManager::ChangeRotation(float angle) {
  if (DroneController* drone = _gameController ? _gameController->Drone() : nullptr)
    drone->ChangeRotation(angle);
}

void CarUiManager::ChangeFov(SliderNew* slider) {
  DroneController* drone = _gameController ? _gameController->Drone() : nullptr;
  // The number is read from the slider at the time of the call, so value has to be written before
  // the slider's event is raised, as ResetSliderValue does.
  if (drone != nullptr && slider != nullptr) drone->ChangeFOV(slider->value);
}

// Writes the same field as ChangeSpeedDrone, so whichever ran last decides the speed.
void CarUiManager::ChangeSpeed(float speed) {
  if (DroneController* drone = _gameController ? _gameController->Drone() : nullptr) drone->speed = speed;
}

void CarUiManager::ChangeSens(float sens) {
  if (DroneController* drone = _gameController ? _gameController->Drone() : nullptr)
    drone->sensitivity = sens;
}

void CarUiManager::ChangeHeight(SliderNew* slider) {
  DroneController* drone = _gameController ? _gameController->Drone() : nullptr;
  if (drone == nullptr || slider == nullptr) return;
  // The push follows the drone's own up axis, so a tilted drone also drifts sideways. A value of 0
  // adds nothing and a negative one pushes down; repeated calls add up, since this is a push and
  // not a target height.
  if (engine::Rigidbody* body = drone->GetComponent<engine::Rigidbody>())
    body->AddForce(drone->transform()->up() * slider->value, engine::ForceMode::VelocityChange);
}

void CarUiManager::LookTarget() {
  DroneController* drone = _gameController ? _gameController->Drone() : nullptr;
  if (drone == nullptr) return;
  // The branch is chosen by the HUD's own flag and not by asking the drone for its target, so code
  // that changes the target elsewhere must keep _statusTarget in step.
  if (!_statusTarget) {
    if (Kestro_CarController* car = PlayerCar()) drone->TargetLook(car->transform());
    _statusTarget = true;
  } else {
    drone->ClearTarget();
    _statusTarget = false;
  }
  DrawDroneToggle(lookCarImage.Get(), lookCarIcon.Get(), _statusTarget);
}

void CarUiManager::OnCarInput() {
  Linker* linker = Linker::Instance();
  Kestro_UIManager* vehicleUi = linker != nullptr ? linker->Kestro_UIManager.Get() : nullptr;
  _statusCarInput = !_statusCarInput;
  const bool carControls = _statusCarInput;
  // The joystick and both sliders get the opposite of carControls, so the drone's flying controls
  // leave the screen while the car's input is chosen.
  Show(droneJoystick, !carControls);
  if (SliderNew* fov = fovSliderNew.Get()) fov->gameObject()->SetActive(!carControls);
  if (SliderNew* height = heightSliderNew.Get()) height->gameObject()->SetActive(!carControls);
  if (vehicleUi != nullptr) {
    if (carControls) {
      vehicleUi->OffMobileCarInputDrone();
    } else {
      vehicleUi->OnMobileCarInputDrone();
    }
  }
  DrawDroneToggle(carInputImage.Get(), carInputIcon.Get(), carControls);
}

void CarUiManager::ChangeSpeedDrone() {
  _statusSpeedDrone = !_statusSpeedDrone;
  // Picks one of two fixed speeds from the flag just flipped and overwrites any value ChangeSpeed
  // has set.
  if (DroneController* drone = _gameController ? _gameController->Drone() : nullptr)
    drone->speed = _statusSpeedDrone ? FastDroneSpeed : SlowDroneSpeed;
  DrawDroneToggle(droneSpeedImage.Get(), droneSpeedIcon.Get(), _statusSpeedDrone);
}

void CarUiManager::ResetSliderValue() {
  if (engine::ui::Slider* slider = rotSlider.Get()) slider->SetValue(ResetRotation);
  if (engine::ui::Slider* slider = fovSlider.Get()) slider->SetValue(ResetFov);
  if (engine::ui::Slider* slider = speedSlider.Get()) slider->SetValue(ResetSpeed);
  if (engine::ui::Slider* slider = sensSlider.Get()) slider->SetValue(ResetSensitivity);
  if (SliderNew* fov = fovSliderNew.Get()) {
    // Assigning value is a plain write, so the event is raised by hand afterwards. In the reverse
    // order a listener that reads the slider would still see the old field of view.
    fov->value = ResetFov;
    fov->onValueChanged.Invoke();
  }
}

// ---- hiding the HUD ----

void CarUiManager::HideCanvas() {
  // A second call restores the HUD, so one button can serve both ways.
  if (_hided) {
    ShowCanvas();
    return;
  }
  for (const auto& group : offPanelsDrone) Fade(group.Get(), 0.0f);
  SetNamePlatesAlpha(0.0f);
  Fade(hideBtn.Get(), HiddenPanelsButtonAlpha);
  _hided = true;
  if (engine::ui::RectTransform* slider = topSliderBtn.Get()) slider->gameObject()->SetActive(false);
  // Out from under the faded panels, so the button that brings them back stays visible.
  if (engine::ui::CanvasGroup* button = hideBtn.Get()) button->transform()->SetParent(transform(), true);
}

// The counterpart of HideCanvas, also run by Drone when it lands. It does not test _hided; calling
// it on a HUD that is already shown sets the same values again.
void CarUiManager::ShowCanvas() {
  for (const auto& group : offPanelsDrone) Fade(group.Get(), 1.0f);
  SetNamePlatesAlpha(1.0f);
  _hided = false;
  Fade(hideBtn.Get(), 1.0f);
  if (engine::ui::RectTransform* slider = topSliderBtn.Get()) slider->gameObject()->SetActive(true);
  engine::ui::CanvasGroup* button = hideBtn.Get();
  engine::GameObject* panel = panelDrone.Get();
  // Back under panelDrone, so the button is again shown and hidden together with that panel.
  if (button != nullptr && panel != nullptr) button->transform()->SetParent(panel->transform(), true);
}

void CarUiManager::StatusCanvas() {
  // The flag is changed here and in Drone, while HideAllCanvas and ShowAllCanvas leave it alone. A
  // new caller of those two has to set it as well, or the next press goes the wrong way.
  if (_statusCanvas) {
    _statusCanvas = false;
    ShowAllCanvas();
    return;
  }
  _statusCanvas = true;
  HideAllCanvas();
  if (MainUIController* mainUi = mainUIController.Get()) mainUi->StatusTopPanel();
}

void CarUiManager::HideAllCanvas() {
  for (const auto& group : allCanvasDataAlpha) Fade(group.Get(), 0.0f);
  for (const auto& button : canvasBtn) Show(button, false);
  engine::ui::RectTransform* slider = topSliderBtn.Get();
  if (slider != nullptr)
    if (const engine::ui::RectTransform* place = fakePosTopSliderBtn.Get())
      slider->SetAnchoredPosition(place->anchoredPosition());
  DrawToggle(canvasHideImage.Get(), nullptr, true);
  Tint(canvasHideIcon.Get(), engine::Color::black());
  Fade(GroupOf(slider), HiddenTopSliderAlpha);
}

void CarUiManager::ShowAllCanvas() {
  for (const auto& group : allCanvasDataAlpha) Fade(group.Get(), 1.0f);
  for (const auto& button : canvasBtn) Show(button, true);
  engine::ui::RectTransform* slider = topSliderBtn.Get();
  // Returns to the stored start position, undoing the move in HideAllCanvas. _topSliderStartPos
  // must therefore have been recorded before the slider was first moved.
  if (slider != nullptr) slider->SetAnchoredPosition(glm::vec2(_topSliderStartPos));
  DrawToggle(canvasHideImage.Get(), nullptr, false);
  Tint(canvasHideIcon.Get(), engine::Color::white());
  Fade(GroupOf(slider), 1.0f);
}

}  // namespace tarn
