/*
 * Brings a car into a scene and keeps the chase camera fitted to it. Awake settles the tuning
 * record, which Start then relies on: RegisteredPlayer places the scene camera from it, and
 * GameplayLogic shows the score display for its height class and enters the car in the game's
 * lists. The component getters remember what they find, so repeated calls skip the search. Camera
 * height is the tuning height plus a stored offset, and both the first placement and later offset
 * changes compute it through CameraPlacement.
 */
#include "game/vehicle/CarRoot.h"

#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "game/base/GameplaySettings.h"
#include "game/core/boot/Loading.h"
#include "game/player/ScriptableID.h"
#include "game/scene/hud/Tarn_UIDynamicScoreDisplayer.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/effects/Kestro_Rumble2.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

std::string CarRoot::key() const { return _id ? _id->ID() : std::string(); }

Kestro_CarController* CarRoot::CarController() {
  if (Kestro_CarController* c = carController.Get()) return c;
  Kestro_CarController* found = GetComponent<Kestro_CarController>();
  carController = found;
  return found;
}

platform::mp::NetworkView* CarRoot::PhotonView() {
  if (auto* v = currentView.Get()) return v;
  auto* found = GetComponent<platform::mp::NetworkView>();
  currentView = found;
  return found;
}

Tarn_PlayerHandler* CarRoot::PlayerHandler() {
  if (Tarn_PlayerHandler* h = playerHandler.Get()) return h;
  Tarn_PlayerHandler* found = GetComponent<Tarn_PlayerHandler>();
  playerHandler = found;
  return found;
}

bool CarRoot::IsLocalPlayer() {
  platform::mp::NetworkView* view = PhotonView();
  return view == nullptr || view->IsMine();
}

tarn::Linker* CarRoot::Linker() { return tarn::Linker::Instance(); }

void CarRoot::Awake() {
  // An attached tuning component takes precedence: its record is copied and the lookup by key
  // never runs.
  if (CarTuning* tuning = carTuning.Get()) {
    _tuningData = tuning->tuningData;
    return;
  }
  // No tuning data for the key keeps the default record (the lowest height class),
  // so the camera still gets a placement.
  TuningData found;
  if (CarTuningsHelper::TryGetCarTuningData(key(), found)) _tuningData = found;
}

void CarRoot::Start() {
  // Goes first so that an owned car already holds the linker's localPlayer slot when GameplayLogic
  // adds it to the game controller.
  RegisteredPlayer();
  GameplayLogic();
}

// Distance is written before the height is computed, so after a false return the outputs may be
// half filled and callers must use neither. With a tuning height of 1.5 and an offset of 0.3,
// height comes out as 1.8.
bool CarRoot::CameraPlacement(float& distance, float& height) const {
  try {
    distance = TuningDataExtentions::GetCameraDistance(_tuningData);
    height = TuningDataExtentions::GetCameraHieght(_tuningData) + _additionaCameraHeightOffset;
    return true;
  } catch (const std::logic_error& e) {
    engine::Debug::LogError(
        "[CarRoot] No chase-camera placement for car " + gameObject()->name() + ": " + e.what(), this);
    return false;
  }
}

void CarRoot::RegisteredPlayer() {
  platform::mp::NetworkView* view = PhotonView();
  // Stricter than IsLocalPlayer: a car without a view stops here and takes neither the camera nor
  // the localPlayer slot.
  if (view == nullptr || !view->IsMine()) return;
  tarn::Linker* linker = Linker();
  if (linker == nullptr) return;
  // The stand-by camera goes off before the chase camera comes on, so the two are not active
  // together.
  if (engine::GameObject* standBy = linker->sceneCamera.Get()) standBy->SetActive(false);
  if (Kestro_Camera* camera = linker->Kestro_Camera.Get()) {
    camera->gameObject()->SetActive(true);
    camera->SetTarget(CarController());
    float distance = 0.0f, height = 0.0f;
    if (CameraPlacement(distance, height)) {
      camera->TPSDistance = distance;
      camera->TPSHeight = height;
    }
  }
  // Set even when the scene has no chase camera.
  linker->localPlayer = this;
}

void CarRoot::GameplayLogic() {
  Kestro_CarController* controller = CarController();
  Kestro_Lights* lights =
      controller != nullptr ? controller->Lights() : GetComponentInChildren<Kestro_Lights>(true);
  if (lights != nullptr) lights->lowBeamHeadlights = true;
  // In the main menu the car only gets its lights: the score display, the player lists and the
  // rumble setup below are all skipped.
  if (Loading::IsMainMenu()) {
    if (lights != nullptr) lights->highBeamHeadlights = true;
    return;
  }

  platform::mp::NetworkView* view = PhotonView();
  // A car without a view is this client's own (an offline or showroom car).
  if (Tarn_UIDynamicScoreDisplayer* display = scoreDisplayer.Get(); display != nullptr && IsLocalPlayer())
    display->Activate(static_cast<int>(_tuningData.CarHeightKey));

  tarn::Linker* linker = Linker();
  if (linker != nullptr) {
    if (tarn::GameController* game = linker->GameController.Get()) {
      // The record names the player controlling the car's view; without a view there
      // is no player to name, so the car stays out of the list.
      if (view != nullptr) {
        game->AddPlayer(this, view->Controller());
      } else {
        engine::Debug::LogError("[CarRoot] Car " + gameObject()->name() +
                                    " has no network view: it is not added to the game controller",
                                this);
      }
    }
    if (tarn::Tarn_GamePlayHandler* gameplay = linker->Tarn_GamePlayHandler.Get();
        gameplay != nullptr && view)
      gameplay->AddPlayer(view);
  }
  if (Kestro_Rumble2* bridge = rumble2.Get()) bridge->Init();
}

void CarRoot::SetCameraOffsetHeight(float offset) {
  // Starting from 0, the offset accepts larger values only: with 0.5 stored, 0.3 and 0.5 are
  // ignored and 0.8 replaces it.
  if (Loading::IsMainMenu() || !IsLocalPlayer() || offset <= _additionaCameraHeightOffset) return;
  _additionaCameraHeightOffset = offset;
  TryUpdateCameraHeightOffset();
}

void CarRoot::TryUpdateCameraHeightOffset() {
  tarn::Linker* linker = Linker();
  Kestro_Camera* camera = linker != nullptr ? linker->Kestro_Camera.Get() : nullptr;
  // Without a camera the offset stays stored, and the next CameraPlacement includes it.
  if (camera == nullptr) return;
  float distance = 0.0f, height = 0.0f;
  // The offset changes only the height, so the camera's distance is left as it was.
  if (CameraPlacement(distance, height)) camera->TPSHeight = height;
}

void TagCarColliders(engine::GameObject* car, std::string_view tag) {
  if (car == nullptr) return;
  for (engine::Collider* collider : car->GetComponentsInChildren<engine::Collider>(true))
    collider->gameObject()->SetTag(std::string(tag));
}

}  // namespace tarn
