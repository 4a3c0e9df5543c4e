/*
 * Feeds a car's speed, revs, throttle and gear changes to one of its engine-sound sets and swaps
 * the sets as the camera mode changes. Init has to run first, because Update and LateUpdate return
 * at once without the camera it looks up. LateUpdate chooses the set and keeps the choice in
 * currentActiveSet; Update reads that index, so a newly chosen set gets its first values in the
 * following frame.
 */
#include "game/vehicle/effects/Kestro_Rumble2.h"

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/EngineSound.h"
#include "engine/camera/Camera.h"
#include "engine/core/Debug.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "game/vehicle/drivetrain/Kestro_Engine.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/effects/Kestro_Audio.h"

namespace tarn {

// Gives null for an index outside the list as well as for an empty reference. Switch relies on
// this when it asks for both sets without checking the count.
engine::EngineSound* Kestro_Rumble2::Set(int index) const {
  if (index < 0 || index >= static_cast<int>(rumble2.size())) return nullptr;
  return rumble2[static_cast<std::size_t>(index)].Get();
}

void Kestro_Rumble2::Init() {
  Kestro_CarController* car = kestro.Get();
  if (car == nullptr) {
    engine::Debug::LogError("Kestro_Rumble2: no car controller, the engine sound stays silent", this);
    return;
  }
  Linker* linker = Linker::Instance();
  kestroCamera = linker != nullptr ? linker->Kestro_Camera.Get() : nullptr;

  if (Kestro_Camera* camera = kestroCamera.Get()) {
    engine::Camera* view = camera->actualCamera.Get();
    engine::AudioListener* listener =
        view != nullptr ? view->gameObject()->GetComponent<engine::AudioListener>() : nullptr;
    CarRoot* root = car->carRoot.Get();
    for (const engine::Ref<engine::EngineSound>& ref : rumble2) {
      if (engine::EngineSound* set = ref.Get()) {
        set->audioListener = listener;
        set->car = root != nullptr ? root->gameObject() : nullptr;
      }
    }
  }

  Kestro_Engine* engine = car->Engine();
  for (const engine::Ref<engine::EngineSound>& ref : rumble2) {
    if (engine::EngineSound* set = ref.Get()) {
      // An engine with a maximum of 7000 rpm gives the sets a limit of 7100.
      if (engine != nullptr) set->rpmLimit = engine->maxEngineRPM + RPMLimitMargin;
      set->maxCarSpeed = car->maximumSpeed;
    }
  }

  // The sounds are disabled while the audio component still lists them; only then are the list and
  // the gearbox slot emptied.
  if (Kestro_Audio* audio = car->Audio()) {
    audio->DisableEngineSounds();
    audio->engineSounds.clear();
    audio->DisableGearboxSounds();
    audio->gearboxSound = Kestro_Audio::GearboxSound{};
  }
}

void Kestro_Rumble2::Update() {
  Kestro_CarController* car = kestro.Get();
  if (!kestroCamera || currentActiveSet == NoSet || car == nullptr) return;
  engine::EngineSound* set = Set(currentActiveSet);
  if (set == nullptr) return;

  // Init copied the car's maximum speed once; this picks up a later change.
  if (set->maxCarSpeed != car->maximumSpeed) set->maxCarSpeed = car->maximumSpeed;
  if (set->enabled()) Feed(*set, *car);
  // Feed leaves the revs alone while the engine is off, so they are zeroed here, even for a
  // disabled set.
  if (!car->engineRunning()) set->engineRPM = 0.0f;
}

void Kestro_Rumble2::Feed(engine::EngineSound& set, Kestro_CarController& car) {
  if (car.engineRunning()) set.engineRPM = car.engineRPM;
  set.carSpeed = std::fabs(car.speed);
  Kestro_Gearbox* gearbox = car.Gearbox();
  const bool shifting = gearbox != nullptr && gearbox->shiftingNow;
  set.shifting = shifting;

  // With the 0.01 dead zone, 0.5 presses the pedal unless a shift is under way and 0.005 releases
  // it. At -0.5 neither branch runs: the value stays as it was unless the car is in reverse, where
  // the block below counts it as pressed.
  const float t = car.throttleInput_P;
  if (t >= gasPedalSensity) {
    set.gasPedalPressed = !shifting;
  } else if (t > -gasPedalSensity) {
    set.gasPedalPressed = false;
  }
  if (car.direction == -1) {
    if (t <= -gasPedalSensity) set.gasPedalPressed = true;
    if (shifting) set.gasPedalPressed = false;
    if (set.reverseGear()) set.reversing = true;
  } else {
    set.reversing = false;
  }
}

// A single set is chosen without touching its object, as there is nothing to swap it with. Once a
// set is chosen, a disabled or missing one stops further switching.
void Kestro_Rumble2::LateUpdate() {
  if (!kestroCamera) return;
  const int count = static_cast<int>(rumble2.size());
  if (currentActiveSet == NoSet) {
    // Without any set there is nothing to choose: stay idle rather than read set 0.
    if (count == 0) return;
    if (count < 2) {
      currentActiveSet = 0;
      return;
    }
  } else {
    engine::EngineSound* active = Set(currentActiveSet);
    if (active == nullptr || !active->enabled() || count < 2) return;
  }
  Switch();
}

// Uses the camera without a null check, so call it only after LateUpdate's test. Coming from NoSet
// neither early return applies, so the first call sets both objects' active state. Every mode
// other than FPS takes the outside set.
void Kestro_Rumble2::Switch() {
  engine::EngineSound* outside = Set(0);
  engine::EngineSound* interior = Set(1);
  Kestro_Camera* camera = kestroCamera.Get();
  if (camera->cameraMode == CameraMode::FPS) {
    if (currentActiveSet == 1) return;
    if (outside != nullptr) outside->gameObject()->SetActive(false);
    if (interior != nullptr) interior->gameObject()->SetActive(true);
    currentActiveSet = 1;
  } else {
    if (currentActiveSet == 0) return;
    if (outside != nullptr) outside->gameObject()->SetActive(true);
    if (interior != nullptr) interior->gameObject()->SetActive(false);
    currentActiveSet = 0;
  }
}

}  // namespace tarn
