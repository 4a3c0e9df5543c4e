// The car's own buttons: indicators, headlights, teleport, driving aids and handling presets.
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

// ---- indicators ----

void CarUiManager::StopRoutine(engine::Coroutine& routine) {
  // An empty handle is allowed, which lets the indicators stop one another without asking who is
  // blinking. The handle is passed by reference so that the caller's field is cleared too.
  if (routine) engine::StopCoroutine(*this, routine);
  routine = {};
}

void CarUiManager::StartBlink(engine::Coroutine& routine, engine::ui::Image* button, engine::Color colour) {
  // Stopping the previous run first means that two loops cannot tint the same button out of step.
  StopRoutine(routine);
  // On an inactive bar the handle simply stays empty; the car's indicator flag was already changed
  // by the caller.
  if (!gameObject()->activeInHierarchy()) return;
  routine = engine::StartCoroutine(*this, BlinkRoutine(engine::Ref<engine::ui::Image>(button), colour));
}

// Alternates the colour and white, half a second each, so a full blink takes one second. The loop
// has no end of its own and runs until StopRoutine. Its arguments are taken by value because the
// coroutine outlives the call that started it, and the image is looked up again at each step.
engine::Task<> CarUiManager::BlinkRoutine(engine::Ref<engine::ui::Image> button, engine::Color colour) {
  while (true) {
    Tint(button.Get(), colour);
    co_await engine::WaitForSeconds(BlinkSeconds);
    Tint(button.Get(), engine::Color::white());
    co_await engine::WaitForSeconds(BlinkSeconds);
  }
}

// Left, right and hazard exclude one another: switching one on clears the other two flags and
// stops their blinking. The car's flag decides the direction of the press, so the button follows
// the car and keeps no state of its own.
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
    // A blink may be stopped during its coloured half, so the other buttons are painted white
    // explicitly. This has to come after their routines are stopped.
    Tint(rightIndicator.Get(), engine::Color::white());
    Tint(emergencyIndicator.Get(), engine::Color::white());
  } else {
    StopRoutine(_leftRoutine);
    // The same holds when the indicator is switched off: without this the button could stay red.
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

// Works like the two turn signals but blinks yellow, which tells the hazard lights apart from a
// turn.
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
  // Each press advances a cycle of three, starting from 1. The first press gives 2, both beams and
  // blue; the second gives 3, all off and white, stored as 0; the third gives 1, low beam and
  // green.
  const int step = _indexLight;
  _indexLight = step + 1;
  // Leaving the off state is handled here because the index is then 1, which the switch passes to
  // its default case.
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
      // Wrapping at once keeps the index between 0 and 2 from one press to the next.
      _indexLight = 0;
      break;
    default:
      break;
  }
}

// ---- teleport ----

void CarUiManager::Teleport() {
  // The free room's controller wins if the scene has one. Otherwise the local player's handler
  // does the move, and each link on the way to it may be missing.
  if (FreeRoomController* freeRoam = roomController.Get()) {
    freeRoam->RespawnCar(PlayerCar());
  } else if (Linker* linker = Linker::Instance()) {
    CarRoot* local = linker->localPlayer.Get();
    if (Tarn_PlayerHandler* handler = local != nullptr ? local->PlayerHandler() : nullptr)
      handler->TeleportCar(false);
  }
  // The lock follows whichever path was taken, even if no handler was found to move the car.
  SetTeleportInteractable(false);
  // A teleport reached while locked (a direct call) restarts the lock rather than
  // letting the earlier unlock cut it short.
  StopRoutine(_unlockTeleportRoutine);
  if (gameObject()->activeInHierarchy())
    _unlockTeleportRoutine = engine::StartCoroutine(*this, UnlockTeleportRoutine());
}

engine::Task<> CarUiManager::UnlockTeleportRoutine() {
  co_await engine::WaitForSeconds(TeleportLockSeconds);
  // The handle is cleared before the coroutine ends, so a later Teleport does not try to stop one
  // that has finished.
  _unlockTeleportRoutine = {};
  SetTeleportInteractable(true);
}

// Teleport and respawn are locked and released together; either button may be absent.
void CarUiManager::SetTeleportInteractable(bool interactable) {
  if (engine::ui::Button* teleport = teleportBtn.Get()) teleport->SetInteractable(interactable);
  if (engine::ui::Button* respawn = respawnBtn.Get()) respawn->SetInteractable(interactable);
}

// ---- driving aids ----

void CarUiManager::EspStatus() {
  Kestro_CarController* car = PlayerCar();
  Kestro_Stability* stability = car != nullptr ? car->Stability() : nullptr;
  if (stability == nullptr) return;
  // The switch is flipped on the car and the button is then drawn from the car's value, so the
  // picture is corrected by the next press even if something else changed the switch. ABS and TCS
  // follow the same pattern.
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
  // Both fields take the same value, so the drift and arcade buttons agree on the current preset.
  // Changing the preset through the kit alone would leave them behind.
  currentBehavior = currentBehaviorArcade = behavior;
}

void CarUiManager::StatusDrift() {
  // From normal, 2, or arcade, 3, a press selects drift, 1; a press while in drift returns to
  // normal. The preset before drift is not remembered.
  if (currentBehavior == DriftBehavior) {
    SetBehavior(NormalBehavior);
    DrawToggle(driftImage.Get(), driftText.Get(), false);
  } else {
    SetBehavior(DriftBehavior);
    DrawToggle(driftImage.Get(), driftText.Get(), true);
  }
  // Arcade cannot be active after either branch, so its button is drawn off in both cases.
  DrawToggle(arcadeImage.Get(), arcadeText.Get(), false);
}

void CarUiManager::ArcadeInput() {
  // Mirrors StatusDrift: pressing it in drift goes from 1 to 3, and pressing it again gives 2, not
  // drift. Both buttons are repainted because either of them may have been lit before.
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

}  // namespace tarn
