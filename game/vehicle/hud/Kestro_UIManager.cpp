/*
 * Runs the in-race canvas: it shows or hides the dashboard and the on-screen controls, and copies
 * the car's state into the gauge, lamps and labels. LateUpdate does the work in order, first
 * finding a car, then settling visibility, then refreshing the dashboard if there is a car. Other
 * code switches whole groups through the show and hide methods. The player handler arrives
 * separately, by event or SetPlayer, and feeds only the distance label.
 */
#include "game/vehicle/hud/Kestro_UIManager.h"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Events.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/drivetrain/Kestro_Nos.h"
#include "game/vehicle/drivetrain/Kestro_Stability.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/hud/Kestro_UIController.h"
#include "game/vehicle/input/Kestro_InputManager.h"
#include "game/vehicle/input/Kestro_MobileInputs.h"

namespace tarn {

namespace {

constexpr engine::Color kLit = engine::Color::white();
constexpr engine::Color kUnlit{0.0f, 0.0f, 0.0f, 0.2f};
constexpr engine::Color kHighBeam{0.0f, 0.0f, 1.0f, 1.0f};
constexpr engine::Color kLowBeam{0.0f, 1.0f, 0.0f, 1.0f};

// Ignores a missing object and calls SetActive only on a real change, so it can be run every
// frame.
void SetShown(engine::GameObject* go, bool visible) {
  if (go != nullptr && go->activeSelf() != visible) go->SetActive(visible);
}

void Tint(const engine::Ref<engine::ui::Image>& image, const engine::Color& color) {
  if (engine::ui::Image* i = image.Get()) i->SetColor(color);
}

// The number a label with `decimals` fixed decimals shows, as a comparable key; a
// negative value that rounds to zero shows "-0" and gets a key of its own.
double ShownKey(float value, int decimals) {
  // With two decimals 3.14159 becomes 314, so any value that rounds to 3.14 shares that key.
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(static_cast<double>(value) * scale);
  // Other finite keys are whole numbers, so -0.5 cannot clash with one: -0.3 at no decimals gives
  // -0.5, while 0.3 gives 0.
  return rounded == 0.0 && std::signbit(value) ? -0.5 : rounded;
}

// Writes `value` with the custom pattern into the label, only when the shown number
// changed since the last write. The text is formatted on the stack and copied into
// the label's own string, so a running dashboard allocates nothing.
void ShowNumber(engine::ui::TextGraphic* label, float value, int decimals, const char* pattern,
                double& shown) {
  if (label == nullptr) return;
  const double key = ShownKey(value, decimals);
  // The stored key starts as NaN, which equals nothing, so the first call always writes.
  if (key == shown) return;
  shown = key;
  std::array<char, 32> buffer;
  const std::size_t length = engine::FormatCustomTo(buffer, static_cast<double>(value), pattern);
  if (length > 0) {
    label->SetText(std::string_view(buffer.data(), length));
  } else {  // a number too long for the buffer
    label->SetText(engine::FormatCustom(static_cast<double>(value), pattern));
  }
}

}  // namespace

// Inside the class the plain name Linker means this method, so the type has to be written with its
// namespace.
tarn::Linker* Kestro_UIManager::Linker() const { return tarn::Linker::Instance(); }

void Kestro_UIManager::SetPlayer(Tarn_PlayerHandler* handler) { player = handler; }

void Kestro_UIManager::OffUiCar() {
  SetShown(dashboard.Get(), false);
  SetShown(mobileControllers.Get(), false);
}

void Kestro_UIManager::OnUiCar() {
  SetShown(dashboard.Get(), true);
  // The e-brake is switched on by itself because OffMobileCarInputDrone hides that button
  // separately from the group around it.
  if (Kestro_MobileInputs* inputs = mobileInputs.Get()) {
    if (Kestro_UIController* ebrake = inputs->ebrake.Get()) SetShown(ebrake->gameObject(), true);
  }
  SetShown(mobileControllers.Get(), true);
}

void Kestro_UIManager::OffMobileCarInputDrone() {
  SetShown(mobileControllers.Get(), true);
  SetShown(dashboard.Get(), false);
  if (Kestro_MobileInputs* inputs = mobileInputs.Get()) {
    if (Kestro_UIController* ebrake = inputs->ebrake.Get()) SetShown(ebrake->gameObject(), false);
  }
}

void Kestro_UIManager::OnMobileCarInputDrone() {
  SetShown(dashboard.Get(), false);
  SetShown(mobileControllers.Get(), false);
}

void Kestro_UIManager::Awake() { tarn::Linker::Register(&tarn::Linker::Kestro_UIManager, this); }

void Kestro_UIManager::OnEnable() {
  Kestro_Events::Event_OnKestroUISpawned(this);
  // The callback holds a raw this, so OnDisable resets the subscription to stop it from being
  // called afterwards.
  _playerSpawned =
      Tarn_GamePlayHandler::OnPlayerSpawned().Subscribe([this](Tarn_PlayerHandler* p) { SetPlayer(p); });
}

void Kestro_UIManager::OnDisable() {
  Kestro_Events::Event_OnKestroUIDestroyed(this);
  _playerSpawned.Reset();
}

void Kestro_UIManager::Start() {
  // Applied once at start; changing NeedTotalDistance later does not move the label.
  if (engine::ui::TextGraphic* label = totalDistance.Get()) SetShown(label->gameObject(), NeedTotalDistance);
}

// Decides the controls' visibility from device use, the car and what is showing now. Suppose they
// are visible and the setting is off: when a device is used, hiddenForDevice becomes true and they
// hide. On later frames visible is false, but the flag holds itself true. When the device goes,
// the flag is cleared and wasHidden brings them back. Controls that were already hidden stay
// hidden.
void Kestro_UIManager::UpdateControlsVisibility(bool hasCar, bool disableWithoutCar) {
  engine::GameObject* controls = mobileControllers.Get();
  if (controls == nullptr) return;
  const bool visible = controls->activeSelf();
  bool target = visible;
  if (Kestro_InputManager::UsesDeviceInputs()) {
    // Remember whether they would be showing, to bring them back when the device goes.
    hiddenForDevice = hiddenForDevice || (disableWithoutCar ? hasCar : visible);
    target = false;
  } else {
    const bool wasHidden = hiddenForDevice;
    hiddenForDevice = false;
    target = disableWithoutCar ? hasCar : (wasHidden || visible);
  }
  SetShown(controls, target);
}

void Kestro_UIManager::LateUpdate() {
  Kestro_SceneManager* scene = Kestro_SceneManager::Instance();
  // A car that is already held takes precedence over the scene's active one.
  if (!carController) carController = scene->activePlayerVehicle;
  Kestro_CarController* car = carController.Get();
  const bool disableWithoutCar = scene->disableUIWhenNoPlayerVehicle;

  UpdateControlsVisibility(car != nullptr, disableWithoutCar);
  // With the setting off, the dashboard is left to the show and hide methods.
  if (disableWithoutCar) SetShown(dashboard.Get(), car != nullptr);
  if (car != nullptr) UpdateDashboard(*car);
}

void Kestro_UIManager::UpdateDashboard(Kestro_CarController& car) {
  // The gauge is fed engine RPM, not road speed.
  speedometer.input = car.engineRPM;
  speedometer.Update();

  const Kestro_Stability* aids = car.Stability();
  Tint(ESP, aids != nullptr && aids->ESPEngaged ? kLit : kUnlit);
  Tint(ABS, aids != nullptr && aids->ABSEngaged ? kLit : kUnlit);
  Tint(TCS, aids != nullptr && aids->TCSEngaged ? kLit : kUnlit);

  // The switches of the lights component; the state byte on a car without one.
  const Kestro_Lights* lights = car.Lights();
  const bool highBeam = lights != nullptr ? lights->highBeamHeadlights : car.highBeamLights();
  const bool lowBeam = lights != nullptr ? lights->lowBeamHeadlights : car.lowBeamLights();
  const bool leftOn = lights != nullptr ? lights->indicatorsLeft : car.indicatorsLeftLights();
  const bool rightOn = lights != nullptr ? lights->indicatorsRight : car.indicatorsRightLights();
  // High beam wins when both beams are on.
  Tint(headlights, highBeam ? kHighBeam : (lowBeam ? kLowBeam : kUnlit));
  Tint(left, leftOn ? kLit : kUnlit);
  Tint(right, rightOn ? kLit : kUnlit);

  if (engine::ui::Image* bar = NOS.Get()) {
    Kestro_OtherAddons* addons = car.OtherAddonsManager();
    const Kestro_Nos* nos = addons != nullptr ? addons->Nos() : nullptr;
    // A car without nitrous shows an empty bar.
    bar->SetFillAmount(nos != nullptr ? nos->amount : 0.0f);
  }

  // Reversing makes no minus sign, since the absolute value is shown.
  ShowNumber(speedText.Get(), std::fabs(car.speed), 0, "0", _shownSpeed);
  ShowNumber(RPMText.Get(), car.engineRPM, 0, "0", _shownRPM);
  if (const Tarn_PlayerHandler* handler = player.Get())
    ShowNumber(totalDistance.Get(), handler->distance, 2, "0.00", _shownDistance);

  if (engine::ui::TextGraphic* label = gearText.Get()) {
    const GearShown kind = car.direction != 1  ? GearShown::Reverse
                           : car.shiftingNow() ? GearShown::Neutral
                                               : GearShown::Gear;
    const int gear = car.currentGear + 1;
    // The number matters only for a forward gear, so a change of currentGear while "N" or "R"
    // shows rewrites nothing. Leaving "N" for the same gear still writes, because the kind
    // differs.
    if (kind != _shownGearKind || (kind == GearShown::Gear && gear != _shownGear)) {
      _shownGearKind = kind;
      _shownGear = gear;
      std::array<char, 24> digits;
      std::string_view shown = "N";
      if (kind == GearShown::Reverse) {
        shown = "R";
      } else if (kind == GearShown::Gear) {
        // This view points into digits, so SetText must run before that buffer leaves scope.
        shown = {digits.data(), engine::FormatCustomTo(digits, static_cast<long long>(gear), "0")};
      }
      label->SetText(shown);
    }
  }
}

}  // namespace tarn
