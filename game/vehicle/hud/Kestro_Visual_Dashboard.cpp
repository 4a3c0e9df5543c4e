/*
 * Each frame reads the car's steering angle, engine speed, road speed and low-beam state and poses
 * the dashboard from them. Every rotation is built from a stored resting rotation, not added to
 * the current one, so errors do not pile up from frame to frame. The resting rotations are
 * therefore captured in Awake, before the first Update turns anything. Without a car, Update
 * leaves the dashboard as it stands.
 */
#include "game/vehicle/hud/Kestro_Visual_Dashboard.h"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/text/Format.h"
#include "engine/ui/Text.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/effects/Kestro_Lights.h"

namespace tarn {

namespace {

glm::vec3 AxisVector(int axis) {
  glm::vec3 v(0.0f);
  v[axis] = 1.0f;
  return v;
}

// The whole number "F0" writes for a value; "-0" differs from "0", so a negative
// value that rounds to zero gets a key of its own.
double WholeNumberKey(float value) {
  const double rounded = std::round(static_cast<double>(value));
  // A rounded result is whole, so -0.5 cannot collide with one: -0.3 gives -0.5, while 0.3 gives
  // 0.
  return rounded == 0.0 && std::signbit(value) ? -0.5 : rounded;
}

}  // namespace

void Kestro_Visual_Dashboard::RPMDial::Init() {
  if (const engine::GameObject* go = dial.Get()) dialOrgRotation = go->transform()->localRotation();
  // NaN equals nothing, so the next Update writes the text whatever the value, even 0.
  shownValue = std::numeric_limits<double>::quiet_NaN();
}

void Kestro_Visual_Dashboard::RPMDial::Update(float value) {
  if (engine::GameObject* go = dial.Get()) {
    const glm::vec3 axis = AxisVector(static_cast<int>(rotateAround));
    // Multiplying on the right turns the needle about its own axis as it rests: 3000 at 0.05 puts
    // it 150 degrees from rest.
    go->transform()->SetLocalRotation(dialOrgRotation * engine::AngleAxis(value * multiplier, axis));
  }
  engine::ui::TextGraphic* label = text.Get();
  if (label == nullptr) return;
  // Formatting only when the shown number changes, on the stack into the label's own
  // string, keeps the frame free of allocations.
  const double key = WholeNumberKey(value);
  if (key == shownValue) return;
  shownValue = key;
  std::array<char, 32> buffer;
  const std::size_t length = engine::FormatFTo(buffer, value, 0);
  if (length > 0) {
    label->SetText(std::string_view(buffer.data(), length));
  } else {  // a number too long for the buffer
    label->SetText(engine::FormatF(value, 0));
  }
}

void Kestro_Visual_Dashboard::InteriorLight::Init() {
  if (engine::Light* l = light.Get()) l->SetRenderMode(renderMode);
}

void Kestro_Visual_Dashboard::InteriorLight::Update(bool state) {
  engine::Light* l = light.Get();
  if (l == nullptr) return;
  if (l->enabled() != state) l->SetEnabled(state);
  if (l->intensity() != intensity) l->SetIntensity(intensity);
}

void Kestro_Visual_Dashboard::MeasureSteeringWheel() {
  engine::Transform* wheel = steeringWheel.Get();
  // Measuring the same wheel again would take an already turned rotation as the resting one, and
  // the steering would wind up frame by frame.
  if (wheel == nullptr || _measuredSteeringWheel == wheel) return;
  orgSteeringWheelRot = wheel->localRotation();
  _measuredSteeringWheel = wheel;
}

void Kestro_Visual_Dashboard::Awake() {
  MeasureSteeringWheel();
  rPMDial.Init();
  speedDial.Init();
  for (InteriorLight& l : interiorLights) l.Init();
}

void Kestro_Visual_Dashboard::OnEnable() {
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  if (Kestro_OtherAddons* addons = car->OtherAddonsManager()) addons->Dashboard(this);
}

void Kestro_Visual_Dashboard::Update() {
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  MeasureSteeringWheel();
  if (engine::Transform* wheel = steeringWheel.Get()) {
    const glm::vec3 axis = AxisVector(static_cast<int>(steeringWheelRotateAround));
    wheel->SetLocalRotation(orgSteeringWheelRot *
                            engine::AngleAxis(car->steerAngle * steeringAngleMultiplier, axis));
  }
  rPMDial.Update(car->engineRPM);
  // Reversing shows a positive number: -20 reads as 20.
  speedDial.Update(std::fabs(car->speed));
  const Kestro_Lights* lights = car->Lights();
  // The lights component's flag decides when the car has one; the car's own low-beam state is the
  // fallback.
  const bool lowBeam = lights != nullptr ? lights->lowBeamHeadlights : car->lowBeamLights();
  for (InteriorLight& l : interiorLights) l.Update(lowBeam);
}

}  // namespace tarn
