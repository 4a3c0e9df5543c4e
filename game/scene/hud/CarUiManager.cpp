#include "game/scene/hud/CarUiManager.h"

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

namespace {

struct CarUiManagerStatics {
  engine::Event<bool> enableBackSide;
  bool backSideCameraIsOn = false;
};

CarUiManagerStatics& Shared() { return engine::Statics<CarUiManagerStatics>(); }

constexpr float ResetRotation = 0.0f, ResetFov = 60.0f, ResetSpeed = 5.0f, ResetSensitivity = 6.0f;

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* go = object.Get()) go->SetActive(shown);
}

void Tint(engine::ui::Image* image, const engine::Color& colour) {
  if (image != nullptr) image->SetColor(colour);
}

void Fade(engine::ui::CanvasGroup* group, float alpha) {
  if (group != nullptr) group->SetAlpha(alpha);
}

engine::ui::CanvasGroup* GroupOf(engine::ui::RectTransform* rect) {
  return rect != nullptr ? rect->GetComponent<engine::ui::CanvasGroup>() : nullptr;
}

}  // namespace

engine::Event<bool>& CarUiManager::EnableBackSide() { return Shared().enableBackSide; }
bool CarUiManager::IsBackSideCameraOn() { return Shared().backSideCameraIsOn; }

// ---- life ----

void CarUiManager::Awake() {
  // The flag outlives the scene, but this scene's rear camera starts off: a flag left on
  // by the last run would make the first press here switch off a view nobody sees.
  Shared().backSideCameraIsOn = false;
  if (engine::PlayerPrefs::HasKey(_backSideCamera))
    backSideCameraSaves = engine::PlayerPrefs::GetInt(_backSideCamera) == 1;
  roomController = engine::FindObjectOfType<FreeRoomController>();
  if (Linker* linker = Linker::Instance()) _gameController = linker->GameController;
}

void CarUiManager::OnEnable() {
  _backSideCameraReady = BackSideCamera::OnBackSideCamera().Subscribe([this] { InitBackSideCamera(); });
}

void CarUiManager::OnDisable() {
  StopRoutine(_emergencyRoutine);
  StopRoutine(_rightRoutine);
  StopRoutine(_leftRoutine);
  _backSideCameraReady.Reset();
}

void CarUiManager::Start() {
  Kestro_SceneManager::SetBehavior(NormalBehavior);
  if (engine::ui::RectTransform* slider = topSliderBtn.Get())
    _topSliderStartPos = glm::vec3(slider->anchoredPosition(), 0.0f);
  onlineMode = AdditionalParamsService::ItsOnline();
  trafficMode = AdditionalParamsService::ItsTrafficMode();
  if (onlineMode) {
    Show(arcadeInput, false);
  } else {
    Show(chatBtn, false);
    Show(playerListBtn, false);
  }

  const platform::mp::Room* room = platform::mp::Network::CurrentRoom();
  if (room == nullptr) {
    engine::Debug::LogError("Some Problem whit room", this);
    return;
  }
  Tint(lightCar.Get(), engine::Color::green());
  SetNamePlatesAlpha(1.0f);
  if (const platform::mp::Value* password = room->CustomProperties().Find(RoomPasswordProperty)) {
    const std::string* text = password->As<std::string>();
    if (text != nullptr && !text->empty())
      if (engine::ui::Image* drone = droneImage.Get()) drone->gameObject()->SetActive(true);
  }
  if (DriftTrace) {
    StatusDrift();
    DrawToggle(espImage.Get(), espText.Get(), false);
    DrawToggle(absImage.Get(), absText.Get(), false);
    DrawToggle(tcsImage.Get(), tcsText.Get(), false);
  }
  if (AdditionalParamsService::CurrentMode() == ModeType::Chase) {
    if (engine::ui::Button* teleport = teleportBtn.Get()) teleport->SetInteractable(false);
    if (engine::ui::Button* respawn = respawnBtn.Get()) respawn->gameObject()->SetActive(false);
  }
}

Kestro_CarController* CarUiManager::PlayerCar() const {
  const Kestro_SceneManager* kit = Kestro_SceneManager::Existing();
  return kit != nullptr ? kit->activePlayerVehicle.Get() : nullptr;
}

// ---- drawing ----

void CarUiManager::DrawToggle(engine::ui::Image* image, engine::ui::TextGraphic* text, bool on) const {
  if (image != nullptr) image->SetSprite(on ? activeSprite : inactiveSprite);
  if (text != nullptr) text->SetColor(on ? engine::Color::black() : engine::Color::white());
}

void CarUiManager::DrawDroneToggle(engine::ui::Image* image, engine::ui::Image* icon, bool on) const {
  if (image != nullptr) image->SetSprite(on ? activeDroneImage : inactiveDroneImage);
  Tint(icon, on ? engine::Color::black() : engine::Color::white());
}

void CarUiManager::SetNamePlatesAlpha(float alpha) {
  engine::Material* material = nickMat.get();
  if (material == nullptr) return;
  engine::Color face = material->GetColor(FaceColorProperty);
  face.a = alpha;
  material->SetColor(FaceColorProperty, face);
}

// ---- rear view ----

void CarUiManager::InitBackSideCamera() {
  if (backSideCameraSaves || AdditionalParamsService::CurrentMode() == ModeType::Chase)
    EnableBacksideCamera();
}

void CarUiManager::EnableBacksideCamera() {
  if (PlayerCar() == nullptr) return;
  Shared().backSideCameraIsOn = true;
  if (engine::GameObject* button = backSidecameraBtn.Get())
    Tint(button->GetComponent<engine::ui::Image>(), Yellow());
  EnableBackSide().Invoke(true);
  Show(_rawImage, true);
}

void CarUiManager::ToggleBacksideCameraState() {
  if (PlayerCar() == nullptr) return;
  const bool on = !Shared().backSideCameraIsOn;
  Shared().backSideCameraIsOn = on;
  if (engine::GameObject* button = backSidecameraBtn.Get())
    Tint(button->GetComponent<engine::ui::Image>(), on ? Yellow() : engine::Color::white());
  EnableBackSide().Invoke(on);
  Show(_rawImage, on);
  engine::PlayerPrefs::SetInt(_backSideCamera, on ? 1 : 0);
}

// ---- indicators ----

void CarUiManager::StopRoutine(engine::Coroutine& routine) {
  if (routine) engine::StopCoroutine(*this, routine);
  routine = {};
}

void CarUiManager::StartBlink(engine::Coroutine& routine, engine::ui::Image* button, engine::Color colour) {
  StopRoutine(routine);
  if (!gameObject()->activeInHierarchy()) return;
  routine = engine::StartCoroutine(*this, BlinkRoutine(engine::Ref<engine::ui::Image>(button), colour));
}

engine::Task<> CarUiManager::BlinkRoutine(engine::Ref<engine::ui::Image> button, engine::Color colour) {
  while (true) {
    Tint(button.Get(), colour);
    co_await engine::WaitForSeconds(BlinkSeconds);
    Tint(button.Get(), engine::Color::white());
    co_await engine::WaitForSeconds(BlinkSeconds);
  }
}

void CarUiManager::LeftIndicator() {
  Kestro_CarController* car = PlayerCar();
  Kestro_Lights* lights = car != nullptr ? car->Lights() : nullptr;
  if (lights == nullptr) return;
  lights->indicatorsLeft = !lights->indicatorsLeft;
  if (lights->indicatorsLeft) {
    StartBlink(_leftRoutine, leftIndicator.Get(), engine::Color::red());
    StopRoutine(_rightRoutine);
    StopRoutine(_emergencyRoutine);
    lights->indicatorsAll = false;
    lights->indicatorsRight = false;
    Tint(rightIndicator.Get(), engine::Color::white());
    Tint(emergencyIndicator.Get(), engine::Color::white());
  } else {
    StopRoutine(_leftRoutine);
    Tint(leftIndicator.Get(), engine::Color::white());
  }
}

void CarUiManager::RightIndicator() {
  Kestro_CarController* car = PlayerCar();
  Kestro_Lights* lights = car != nullptr ? car->Lights() : nullptr;
  if (lights == nullptr) return;
  lights->indicatorsRight = !lights->indicatorsRight;
  if (lights->indicatorsRight) {
    StartBlink(_rightRoutine, rightIndicator.Get(), engine::Color::red());
    StopRoutine(_leftRoutine);
    StopRoutine(_emergencyRoutine);
    lights->indicatorsAll = false;
    lights->indicatorsLeft = false;
    Tint(leftIndicator.Get(), engine::Color::white());
    Tint(emergencyIndicator.Get(), engine::Color::white());
  } else {
    StopRoutine(_rightRoutine);
    Tint(rightIndicator.Get(), engine::Color::white());
  }
}

void CarUiManager::EmergencyIndicator() {
  Kestro_CarController* car = PlayerCar();
  Kestro_Lights* lights = car != nullptr ? car->Lights() : nullptr;
  if (lights == nullptr) return;
  lights->indicatorsAll = !lights->indicatorsAll;
  if (lights->indicatorsAll) {
    StartBlink(_emergencyRoutine, emergencyIndicator.Get(), Yellow());
    StopRoutine(_leftRoutine);
    StopRoutine(_rightRoutine);
    lights->indicatorsRight = false;
    lights->indicatorsLeft = false;
    Tint(leftIndicator.Get(), engine::Color::white());
    Tint(rightIndicator.Get(), engine::Color::white());
  } else {
    StopRoutine(_emergencyRoutine);
    Tint(emergencyIndicator.Get(), engine::Color::white());
  }
}

// ---- headlights ----

void CarUiManager::MainLights() {
  Kestro_CarController* car = PlayerCar();
  if (car == nullptr) return;
  Kestro_Lights* lights = car->Lights();
  const int step = _indexLight;
  _indexLight = step + 1;
  if (step == 0) {
    if (lights != nullptr) lights->lowBeamHeadlights = true;
    Tint(lightCar.Get(), engine::Color::green());
  }
  switch (_indexLight) {
    case 2:
      if (lights != nullptr) lights->lowBeamHeadlights = lights->highBeamHeadlights = true;
      Tint(lightCar.Get(), engine::Color::blue());
      break;
    case 3:
      if (lights != nullptr) lights->lowBeamHeadlights = lights->highBeamHeadlights = false;
      Tint(lightCar.Get(), engine::Color::white());
      _indexLight = 0;
      break;
    default:
      break;
  }
}

// ---- teleport ----

void CarUiManager::Teleport() {
  if (FreeRoomController* freeRoam = roomController.Get()) {
    freeRoam->RespawnCar(PlayerCar());
  } else if (Linker* linker = Linker::Instance()) {
    CarRoot* local = linker->localPlayer.Get();
    if (Tarn_PlayerHandler* handler = local != nullptr ? local->PlayerHandler() : nullptr)
      handler->TeleportCar(false);
  }
  SetTeleportInteractable(false);
  // A teleport reached while locked (a direct call) restarts the lock rather than
  // letting the earlier unlock cut it short.
  StopRoutine(_unlockTeleportRoutine);
  if (gameObject()->activeInHierarchy())
    _unlockTeleportRoutine = engine::StartCoroutine(*this, UnlockTeleportRoutine());
}

engine::Task<> CarUiManager::UnlockTeleportRoutine() {
  co_await engine::WaitForSeconds(TeleportLockSeconds);
  _unlockTeleportRoutine = {};
  SetTeleportInteractable(true);
}

void CarUiManager::SetTeleportInteractable(bool interactable) {
  if (engine::ui::Button* teleport = teleportBtn.Get()) teleport->SetInteractable(interactable);
  if (engine::ui::Button* respawn = respawnBtn.Get()) respawn->SetInteractable(interactable);
}

// ---- driving aids ----

void CarUiManager::EspStatus() {
  Kestro_CarController* car = PlayerCar();
  Kestro_Stability* stability = car != nullptr ? car->Stability() : nullptr;
  if (stability == nullptr) return;
  stability->ESP = !stability->ESP;
  DrawToggle(espImage.Get(), espText.Get(), stability->ESP);
}

void CarUiManager::AbsStatus() {
  Kestro_CarController* car = PlayerCar();
  Kestro_Stability* stability = car != nullptr ? car->Stability() : nullptr;
  if (stability == nullptr) return;
  stability->ABS = !stability->ABS;
  DrawToggle(absImage.Get(), absText.Get(), stability->ABS);
}

void CarUiManager::TcsStatus() {
  Kestro_CarController* car = PlayerCar();
  Kestro_Stability* stability = car != nullptr ? car->Stability() : nullptr;
  if (stability == nullptr) return;
  stability->TCS = !stability->TCS;
  DrawToggle(tcsImage.Get(), tcsText.Get(), stability->TCS);
}

// ---- handling presets ----

void CarUiManager::SetBehavior(int behavior) {
  Kestro_SceneManager::SetBehavior(behavior);
  currentBehavior = currentBehaviorArcade = behavior;
}

void CarUiManager::StatusDrift() {
  if (currentBehavior == DriftBehavior) {
    SetBehavior(NormalBehavior);
    DrawToggle(driftImage.Get(), driftText.Get(), false);
  } else {
    SetBehavior(DriftBehavior);
    DrawToggle(driftImage.Get(), driftText.Get(), true);
  }
  DrawToggle(arcadeImage.Get(), arcadeText.Get(), false);
}

void CarUiManager::ArcadeInput() {
  if (currentBehaviorArcade == ArcadeBehavior) {
    SetBehavior(NormalBehavior);
    DrawToggle(driftImage.Get(), driftText.Get(), false);
    DrawToggle(arcadeImage.Get(), arcadeText.Get(), false);
  } else {
    SetBehavior(ArcadeBehavior);
    DrawToggle(arcadeImage.Get(), arcadeText.Get(), true);
    DrawToggle(driftImage.Get(), driftText.Get(), false);
  }
}

// ---- drone ----

void CarUiManager::Drone() {
  GameController* game = _gameController.Get();
  DroneController* drone = game != nullptr ? game->Drone() : nullptr;
  // Without a drone there is nothing to fly.
  // pending: the drone camera's flight, which gives the game controller a drone
  if (drone == nullptr) return;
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
    if (_hided) ShowCanvas();
    if (_statusCanvas) {
      _statusCanvas = false;
      ShowAllCanvas();
    }
    DrawDroneToggle(droneImage.Get(), droneIcon.Get(), false);
    Show(panelDrone, false);
    if (vehicleUi != nullptr) Show(vehicleUi->touchPad, false);
    Show(playerList, onlineMode);
    Show(game->cameraBtn, true);
  }
  if (MainUIController* mainUi = mainUIController.Get())
    if (OnlineRoomInfoPanel* players = mainUi->onlineRoomInfoPanel.Get()) players->Hide();
}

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
  if (drone != nullptr && slider != nullptr) drone->ChangeFOV(slider->value);
}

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
  if (engine::Rigidbody* body = drone->GetComponent<engine::Rigidbody>())
    body->AddForce(drone->transform()->up() * slider->value, engine::ForceMode::VelocityChange);
}

void CarUiManager::LookTarget() {
  DroneController* drone = _gameController ? _gameController->Drone() : nullptr;
  if (drone == nullptr) return;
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
    fov->value = ResetFov;
    fov->onValueChanged.Invoke();
  }
}

// ---- hiding the HUD ----

void CarUiManager::HideCanvas() {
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

void CarUiManager::ShowCanvas() {
  for (const auto& group : offPanelsDrone) Fade(group.Get(), 1.0f);
  SetNamePlatesAlpha(1.0f);
  _hided = false;
  Fade(hideBtn.Get(), 1.0f);
  if (engine::ui::RectTransform* slider = topSliderBtn.Get()) slider->gameObject()->SetActive(true);
  engine::ui::CanvasGroup* button = hideBtn.Get();
  engine::GameObject* panel = panelDrone.Get();
  if (button != nullptr && panel != nullptr) button->transform()->SetParent(panel->transform(), true);
}

void CarUiManager::StatusCanvas() {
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
  if (slider != nullptr) slider->SetAnchoredPosition(glm::vec2(_topSliderStartPos));
  DrawToggle(canvasHideImage.Get(), nullptr, false);
  Tint(canvasHideIcon.Get(), engine::Color::white());
  Fade(GroupOf(slider), 1.0f);
}

}  // namespace tarn
