/*
 * Merges the touch controls and tilt into five clamped values, which the input manager copies when
 * the on-screen controls are in use. Start and ChangeController arrange the visible layout, and
 * Update follows changes in the settings before it reads the controls. Controls are optional, so
 * each reference is checked before use.
 */
#include "game/vehicle/input/Kestro_MobileInputs.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"

namespace tarn {

namespace {

struct Kestro_MobileInputsState {
  engine::Ref<Kestro_MobileInputs> instance;
};

bool NodeActive(const engine::Component* c) { return c != nullptr && c->gameObject()->activeInHierarchy(); }

}  // namespace

Kestro_MobileInputs* Kestro_MobileInputs::Instance() {
  auto& state = engine::Statics<Kestro_MobileInputsState>();
  // The scene is searched only when the cached reference yields nothing. A failed search is not
  // remembered, so the next call searches again.
  if (Kestro_MobileInputs* cached = state.instance.Get()) return cached;
  Kestro_MobileInputs* found = engine::FindObjectOfType<Kestro_MobileInputs>();
  state.instance = found;
  return found;
}

void Kestro_MobileInputs::Show(engine::Component* control, bool visible) {
  if (control != nullptr) control->gameObject()->SetActive(visible);
}

void Kestro_MobileInputs::ChangeController() {
  if (const Kestro_Settings* settings = Kestro_Settings::Instance())
    mobileController = settings->mobileController;
  const bool touch = mobileController == MobileController::TouchScreen;
  Show(steeringWheel.Get(), mobileController == MobileController::SteeringWheel);
  Show(joystick.Get(), mobileController == MobileController::Joystick);
  Show(left.Get(), touch);
  Show(right.Get(), touch);
  if (Kestro_UIController* b = brake.Get()) {
    const engine::Transform* fake = fakeBrakePos.Get();
    // The brake moves only in tilt mode and only if a substitute position is set; in every other
    // case it goes back to where it started.
    const bool tilt = mobileController == MobileController::Gyro && fake != nullptr;
    b->transform()->SetLocalPosition(tilt ? fake->localPosition() : _startPosBrake);
  }
}

void Kestro_MobileInputs::Start() {
  // Must come before ChangeController, which may move the brake; otherwise the original position
  // would be lost.
  if (Kestro_UIController* b = brake.Get()) _startPosBrake = b->transform()->localPosition();
  ChangeController();
}

void Kestro_MobileInputs::Update() {
  const Kestro_Settings* settings = Kestro_Settings::Instance();
  if (settings != nullptr && settings->mobileController != mobileController) ChangeController();

  if (const Kestro_UIController* t = throttle.Get()) {
    if (NodeActive(t)) throttleInput = t->input;
    // An active gradual pedal takes precedence over the plain one.
    if (const Kestro_UIController* g = throttleGradual.Get(); NodeActive(g)) throttleInput = g->input;
  }
  const Kestro_UIController* l = left.Get();
  const Kestro_UIController* r = right.Get();
  // Opposite buttons cancel out: right 1 and left 0.25 give 0.75. Wheel, joystick and tilt are
  // added on top.
  steerInput = (l != nullptr && r != nullptr) ? r->input - l->input : 0.0f;
  if (const auto* wheel = steeringWheel.Get()) steerInput += wheel->input;
  if (const auto* stick = joystick.Get()) steerInput += stick->inputHorizontal();
  if (const Kestro_UIController* b = brake.Get()) brakeInput = b->input;
  if (const Kestro_UIController* e = ebrake.Get()) ebrakeInput = e->input;
  if (const Kestro_UIController* n = nos.Get()) nosInput = n->input;
  throttleInput += nosInput;  // the nitrous button also accelerates
  if (mobileController == MobileController::Gyro && settings != nullptr)
    steerInput += engine::Input::acceleration().x * settings->gyroSensitivity;

  // Clamped last because the sums above can overshoot: throttle 0.7 with nitrous 1 makes 1.7 and
  // ends as 1.
  throttleInput = engine::Clamp01(throttleInput);
  brakeInput = engine::Clamp01(brakeInput);
  ebrakeInput = engine::Clamp01(ebrakeInput);
  nosInput = engine::Clamp01(nosInput);
  steerInput = std::clamp(steerInput, -1.0f, 1.0f);
}

}  // namespace tarn
