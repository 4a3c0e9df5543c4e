/*
 * Handles the button bar's start-up, the painting of its toggles and the rear view. Awake gathers
 * the stored choice and the scene's controllers, OnEnable waits for the rear camera to report, and
 * Start fits the bar to the mode and the room. The rear-view flag and its event are shared
 * statics, so other screens can follow them without holding the bar. The drawing helpers accept
 * missing widgets and are used by the button operations too.
 */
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

// Kept outside the component so that the flag and the event's listeners do not depend on one HUD
// instance.
struct CarUiManagerStatics {
  engine::Event<bool> enableBackSide;
  bool backSideCameraIsOn = false;
};

CarUiManagerStatics& Shared() { return engine::Statics<CarUiManagerStatics>(); }

}  // namespace

engine::Event<bool>& CarUiManager::EnableBackSide() { return Shared().enableBackSide; }
bool CarUiManager::IsBackSideCameraOn() { return Shared().backSideCameraIsOn; }

// ---- life ----

void CarUiManager::Awake() {
  // The flag outlives the scene, but this scene's rear camera starts off: a flag left on
  // by the last run would make the first press here switch off a view nobody sees.
  Shared().backSideCameraIsOn = false;
  // Without a stored key the field keeps its default, false. Only a stored 1 counts as on.
  if (engine::PlayerPrefs::HasKey(_backSideCamera))
    backSideCameraSaves = engine::PlayerPrefs::GetInt(_backSideCamera) == 1;
  // Either lookup may come back empty. Teleport prefers the free room's controller and falls back
  // to the Linker.
  roomController = engine::FindObjectOfType<FreeRoomController>();
  if (Linker* linker = Linker::Instance()) _gameController = linker->GameController;
}

void CarUiManager::OnEnable() {
  // The callback captures this, so the subscription has to be dropped in OnDisable before the bar
  // can go away.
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
  // Records the slider's resting place before any operation moves it; the third component is 0
  // because anchored positions are flat.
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
  // The mode-dependent buttons are already settled by now. Without a room the rest is skipped,
  // including the drift preset and the Chase limits.
  if (room == nullptr) {
    engine::Debug::LogError("Some Problem whit room", this);
    return;
  }
  // Green is the low-beam colour and goes with _indexLight starting at 1, so the first press of
  // the headlights button moves on to high beam.
  Tint(lightCar.Get(), engine::Color::green());
  SetNamePlatesAlpha(1.0f);
  if (const platform::mp::Value* password = room->CustomProperties().Find(RoomPasswordProperty)) {
    // A property of another type yields null, so the drone button stays hidden when the password
    // is missing, is not text or is empty.
    const std::string* text = password->As<std::string>();
    if (text != nullptr && !text->empty())
      if (engine::ui::Image* drone = droneImage.Get()) drone->gameObject()->SetActive(true);
  }
  if (DriftTrace) {
    // StatusDrift is a toggle. It switches drift on here because currentBehavior still holds
    // NormalBehavior, 2, so it must run once and before anything else changes the preset.
    StatusDrift();
    // These three calls repaint the buttons and do not write the car's stability switches.
    DrawToggle(espImage.Get(), espText.Get(), false);
    DrawToggle(absImage.Get(), absText.Get(), false);
    DrawToggle(tcsImage.Get(), tcsText.Get(), false);
  }
  if (AdditionalParamsService::CurrentMode() == ModeType::Chase) {
    if (engine::ui::Button* teleport = teleportBtn.Get()) teleport->SetInteractable(false);
    if (engine::ui::Button* respawn = respawnBtn.Get()) respawn->gameObject()->SetActive(false);
  }
}

// Asks the kit anew at each call instead of caching the car, so a change of vehicle is followed at
// once. Callers must handle null.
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
  // The colour is read first and written back with a new alpha, which preserves the plates' red,
  // green and blue.
  engine::Color face = material->GetColor(FaceColorProperty);
  face.a = alpha;
  material->SetColor(FaceColorProperty, face);
}

// ---- rear view ----

void CarUiManager::InitBackSideCamera() {
  // Chase brings up the rear view whatever the player has stored.
  if (backSideCameraSaves || AdditionalParamsService::CurrentMode() == ModeType::Chase)
    EnableBacksideCamera();
}

// Switches the view on without saving, so a view forced by Chase does not overwrite the player's
// stored choice. Calling it twice leaves the view on.
void CarUiManager::EnableBacksideCamera() {
  if (PlayerCar() == nullptr) return;
  Shared().backSideCameraIsOn = true;
  if (engine::GameObject* button = backSidecameraBtn.Get())
    Tint(button->GetComponent<engine::ui::Image>(), Yellow());
  // The flag is set before the event goes out, so a listener that asks IsBackSideCameraOn sees the
  // new state.
  EnableBackSide().Invoke(true);
  Show(_rawImage, true);
}

// A press is a deliberate choice, so unlike EnableBacksideCamera this also stores the result.
// Without a car it returns before touching the flag, the picture or the store.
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

}  // namespace tarn
