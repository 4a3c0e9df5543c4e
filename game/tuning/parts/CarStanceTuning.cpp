/*
 * Carries the car's stance values from its property bag to the wheel objects and the vehicle
 * controller. Activated shows the wheels, builds one handler per axle, applies the diameter step
 * and then loads both axles. Each handler subscribes to its five properties on construction, and
 * both the first load and later changes pass through Run, which drops values that are not finite.
 * Width and scale act on the wheel setters, while exit, suspension, camber and the measured radius
 * go to the controller. OnDestroy releases the handlers, after which their pointers are null.
 */
#include "game/tuning/parts/CarStanceTuning.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "game/base/DebugLogger.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/TuningData.h"
#include "game/tuning/parts/WheelSetter.h"
#include "game/tuning/properties/PropertyBag.h"
#include "game/tuning/properties/TuningKeys.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/customization/Kestro_Customization.h"

namespace tarn {

namespace {

// A wheel type without a key gives an empty ID, which BagProperty turns into a null property.
std::string_view Key(WheelType type) { return TuningKeys::GetKey(type).value_or(std::string_view()); }

Kestro_CarController* Vehicle(const CarTuning* root) {
  CarRoot* car = root != nullptr ? root->carRoot.Get() : nullptr;
  return car != nullptr ? car->CarController() : nullptr;
}

}  // namespace

// ---- the catalogue's stock scale ----

float CarStanceTuning::GetStockWheelScale(const TuningData* tuningData, std::string_view propertyID) {
  if (tuningData == nullptr) return DefaultWheelScale;
  // The first float default with this ID wins. An entry of another value type is passed over,
  // since std::get<float> would throw on it.
  for (const PropertyInstance& instance : tuningData->DefaultProperties()) {
    const Property* property = instance.GetProperty();
    if (instance.Definition() == nullptr || instance.Definition()->ID() != propertyID ||
        property == nullptr || property->ValueType() != PropertyValueType::Float)
      continue;
    return std::get<float>(property->GetValue());
  }
  return DefaultWheelScale;
}

float CarStanceTuning::ClampWheelScale(const TuningData* tuningData, std::string_view propertyID,
                                       float value) {
  const float stock = GetStockWheelScale(tuningData, propertyID);
  // With a stock scale of 1.0 and a step of 0.1 the range is 0.9 to 1.1, so 1.25 becomes 1.1 and
  // 0.95 is kept.
  return std::clamp(value, stock - WheelScaleStep, stock + WheelScaleStep);
}

// ---- the component ----

void CarStanceTuning::Awake() {
  // Until the car's tuning is applied its wheels are not shown.
  if (IsActivated()) return;
  for (const engine::Ref<WheelSetter>& wheel : _wheels)
    if (WheelSetter* setter = wheel.Get()) setter->gameObject()->SetActive(false);
}

WheelSetter* CarStanceTuning::WheelAt(std::size_t index) const {
  return index < _wheels.size() ? _wheels[index].Get() : nullptr;
}

Property* CarStanceTuning::BagProperty(std::string_view id) {
  PropertyBag* bag = Root() != nullptr ? Root()->PropertyBag() : nullptr;
  // Null without a root, a bag or an ID; callers treat a null property as a value that is neither
  // loaded nor followed.
  return bag != nullptr && !id.empty() ? bag->GetProperty(id, this) : nullptr;
}

void CarStanceTuning::Activated() {
  for (const engine::Ref<WheelSetter>& wheel : _wheels)
    if (WheelSetter* setter = wheel.Get()) setter->gameObject()->SetActive(true);

  _diameterProperty = BagProperty(TuningKeys::GetKey(TuningType::wheelDiameter).value_or(std::string_view()));
  if (_diameterProperty != nullptr) {
    _diameterChanged = _diameterProperty->OnVauleChanged.Subscribe(
        [this](Property& property) { UpdateDiameter(property.GetValue<std::int32_t>(this)); });
  }
  // Constructing a handler only looks up and subscribes; nothing reaches the wheels until its Load
  // below.
  _frontStance = std::make_unique<StanceTuningHandler>(*this, true);
  _rearStance = std::make_unique<StanceTuningHandler>(*this, false);

  // The diameter comes before the axles because it hands the wheels their tyre meshes and step
  // scale, and the axle's scale update measures the wheel radius afterwards. A car without the
  // property gets step 0.
  UpdateDiameter(_diameterProperty != nullptr ? _diameterProperty->GetValue<std::int32_t>(this) : 0);
  _frontStance->Load();
  _rearStance->Load();
}

void CarStanceTuning::UpdateDiameter(int value) {
  const CarTuning* root = Root();
  if (root == nullptr || root->tuningData.wheelData.empty()) return;
  // The property's value is an index into this list: with three steps, 0 to 2 are accepted, and 3
  // or -1 changes nothing.
  const std::vector<WheelData>& steps = root->tuningData.wheelData;
  // A step the car does not have leaves the wheels as they are.
  if (value < 0 || static_cast<std::size_t>(value) >= steps.size()) return;
  const WheelData& step = steps[static_cast<std::size_t>(value)];
  for (const engine::Ref<WheelSetter>& wheel : _wheels)
    if (WheelSetter* setter = wheel.Get()) setter->UpdateDiameter(step.wheelMeshes, step.scale);
}

void CarStanceTuning::OnDestroy() {
  _diameterChanged.Reset();
  _diameterProperty = nullptr;
  // Activated may never have run, in which case there are no handlers to release.
  if (_frontStance) _frontStance->Release();
  if (_rearStance) _rearStance->Release();
}

// ---- one axle ----

CarStanceTuning::StanceTuningHandler::StanceTuningHandler(CarStanceTuning& owner, bool front)
    : isFront(front), controller(&owner), wheels(&owner._wheels) {
  camberProperty = owner.BagProperty(Key(front ? WheelType::camberFront : WheelType::camberRear));
  widthProperty = owner.BagProperty(Key(front ? WheelType::widthFront : WheelType::widthRear));
  suspensionProperty = owner.BagProperty(Key(front ? WheelType::suspensionFront : WheelType::suspensionRear));
  exitProperty = owner.BagProperty(Key(front ? WheelType::wheelExitFront : WheelType::wheelExitRear));
  scaleProperty = owner.BagProperty(Key(front ? WheelType::wheelScaleFront : WheelType::wheelScaleRear));

  // Subscribes one property to one update method; a property the bag lacks is skipped. The
  // callback captures this, so the handler must stay at one address while subscribed, which the
  // owner's unique_ptr provides.
  auto follow = [this](Property* property, Update update) {
    if (property == nullptr) return;
    _subscriptions.push_back(property->OnVauleChanged.Subscribe(
        [this, update](Property& changed) { Run(update, changed.GetValue<float>(controller), changed); }));
  };
  follow(camberProperty, &StanceTuningHandler::UpdateCamber);
  follow(suspensionProperty, &StanceTuningHandler::UpdateSuspension);
  follow(exitProperty, &StanceTuningHandler::UpdateExit);
  follow(scaleProperty, &StanceTuningHandler::UpdateScale);
  follow(widthProperty, &StanceTuningHandler::UpdateWidth);
}

void CarStanceTuning::StanceTuningHandler::Load() {
  // Width and scale first: the radius the scale sets is measured with them in place.
  const std::pair<Property*, Update> order[] = {{widthProperty, &StanceTuningHandler::UpdateWidth},
                                                {scaleProperty, &StanceTuningHandler::UpdateScale},
                                                {exitProperty, &StanceTuningHandler::UpdateExit},
                                                {suspensionProperty, &StanceTuningHandler::UpdateSuspension},
                                                {camberProperty, &StanceTuningHandler::UpdateCamber}};
  for (const auto& [property, update] : order)
    if (property != nullptr) Run(update, property->GetValue<float>(controller), *property);
}

// Common gate for first loads and later changes. A NaN or infinity is logged with the property's
// ID and dropped, so the wheels keep their previous value. The test has to come before the updates
// because std::clamp does not filter out NaN.
void CarStanceTuning::StanceTuningHandler::Run(Update update, float value, const Property& source) {
  // A value that is not a number would reach the wheel colliders and wreck the car's physics.
  if (!std::isfinite(value)) {
    CarTuning::Logger().Error("[CarStanceTuning]: Ignoring " + source.ID() + " = " + std::to_string(value) +
                                  ": not a finite number",
                              controller);
    return;
  }
  (this->*update)(value);
}

void CarStanceTuning::StanceTuningHandler::Release() {
  // Subscriptions go before the pointers: their callbacks and the update methods use controller
  // without a null check.
  _subscriptions.clear();
  widthProperty = scaleProperty = exitProperty = suspensionProperty = camberProperty = nullptr;
  controller = nullptr;
  wheels = nullptr;
}

WheelSetter* CarStanceTuning::StanceTuningHandler::Wheel(int slot) const {
  if (wheels == nullptr) return nullptr;
  // The shared wheel list holds the front pair at 0 and 1 and the rear pair at 2 and 3, so slot 1
  // of the rear axle is 2 + 1 = 3. A list too short for the index gives null.
  const int slotIndex = (isFront ? 0 : 2) + slot;
  const auto index = static_cast<std::size_t>(slotIndex);
  return index < wheels->size() ? (*wheels)[index].Get() : nullptr;
}

void CarStanceTuning::StanceTuningHandler::UpdateWidth(float value) {
  if (wheels == nullptr || wheels->empty()) return;
  for (int slot = 0; slot < 2; ++slot)
    if (WheelSetter* wheel = Wheel(slot)) wheel->UpdateWidth(value);
}

void CarStanceTuning::StanceTuningHandler::UpdateScale(float value) {
  if (wheels == nullptr || wheels->empty()) return;
  const CarTuning* root = controller->Root();
  const TuningData* data = root != nullptr ? &root->tuningData : nullptr;
  // The bag keeps what was saved; the car shows and drives the nearest allowed scale.
  value = ClampWheelScale(data, Key(isFront ? WheelType::wheelScaleFront : WheelType::wheelScaleRear), value);
  for (int slot = 0; slot < 2; ++slot) {
    WheelSetter* wheel = Wheel(slot);
    if (wheel == nullptr) continue;
    const glm::vec3 scale = wheel->transform()->localScale();
    // Only y and z take the scale. The x component is carried over, so changing the scale does not
    // disturb the wheel's extent along that axis.
    wheel->transform()->SetLocalScale({scale.x, value, value});
  }
  // Measured after the new scale is set, so the radius includes it. The axle's first wheel stands
  // for both, since both were given the same value; if it is missing, the controller's radius is
  // left alone.
  WheelSetter* first = Wheel(0);
  if (first == nullptr) return;
  const float radius = first->CalculateRadius();
  // A wheel with no tyre mesh has nothing to measure; a zero radius would sink the car.
  if (radius <= 0.0F) {
    CarTuning::Logger().Error("[CarStanceTuning]: Wheel " + first->gameObject()->name() +
                                  " has no tyre mesh to measure; the wheel radius is kept",
                              first);
    return;
  }
  if (isFront) {
    Kestro_Customization::SetFrontWheelsRadius(Vehicle(root), radius);
  } else {
    Kestro_Customization::SetRearWheelsRadius(Vehicle(root), radius);
  }
}

// The exit value goes to the controller as it is, with no range limit here; the finite check in
// Run is the only filter before it.
void CarStanceTuning::StanceTuningHandler::UpdateExit(float value) {
  Kestro_CarController* vehicle = Vehicle(controller->Root());
  if (isFront) {
    Kestro_Customization::SetFrontWheelExits(vehicle, value, true);
  } else {
    Kestro_Customization::SetRearWheelExits(vehicle, value, true);
  }
}

void CarStanceTuning::StanceTuningHandler::UpdateSuspension(float value) {
  // Saved values outside 0 to 0.2 m are pulled to the nearest end for the controller: 0.35 becomes
  // 0.2 and -0.1 becomes 0. The bag's own value is not rewritten.
  value = std::clamp(value, 0.0F, MaxSuspensionDistance);
  Kestro_CarController* vehicle = Vehicle(controller->Root());
  if (isFront) {
    Kestro_Customization::SetFrontSuspensionsDistances(vehicle, value);
  } else {
    Kestro_Customization::SetRearSuspensionsDistances(vehicle, value);
  }
}

// Camber is passed on unclamped and, like exit and suspension, reaches the axle through the
// controller and not through the wheel setters.
void CarStanceTuning::StanceTuningHandler::UpdateCamber(float value) {
  Kestro_CarController* vehicle = Vehicle(controller->Root());
  if (isFront) {
    Kestro_Customization::SetFrontCambers(vehicle, value);
  } else {
    Kestro_Customization::SetRearCambers(vehicle, value);
  }
}

}  // namespace tarn
