/*
 * Mounts the chosen rims template on the car's wheels and swaps it whenever the bag's wheel
 * property changes. Activated finds the rims category and the property, then each Load clears the
 * old set, resolves the element ID, instantiates one copy per wheel and raises OnRimsUpdated. The
 * list of active parts drives removal, and the wheel pairs answer RimsOn; both are filled and
 * cleared together.
 */
#include "game/tuning/parts/CarRimsTuning.h"

#include "engine/core/Resources.h"
#include "engine/text/Format.h"
#include "game/base/DebugLogger.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/parts/WheelSetter.h"
#include "game/tuning/properties/PropertyBag.h"
#include "game/vehicle/assembly/CarPropertiesByTuningType.h"

namespace tarn {

TuningPart* CarRimsTuning::RimsOn(const WheelSetter* wheel) const {
  if (wheel == nullptr) return nullptr;
  // Compares live objects, so an entry whose wheel is gone cannot match, and a match whose part is
  // gone gives null.
  for (const RimsOnWheel& entry : _rimsOnWheels)
    if (entry.first.Get() == wheel) return entry.second.Get();
  return nullptr;
}

void CarRimsTuning::Activated() {
  CarTuning* root = Root();
  const TuningDataCategoryInfo* info = nullptr;
  if (root == nullptr || !root->tuningData.TryGetTuningCategory(TuningCategory::Rims, info)) return;
  _data = std::dynamic_pointer_cast<LoadableElementCategoryData>(info->_data);
  if (!_data) return;
  const CarPropertiesByTuningType* kinds = CarTuningsHelper::PropertiesByTuningType();
  PropertyDefinitionPtr definition;
  PropertyBag* bag = root->PropertyBag();
  if (kinds == nullptr || bag == nullptr || !kinds->TryGetProperty(TuningType::wheel, definition) ||
      !definition)
    return;
  _property = bag->GetProperty(*definition, this);
  if (_property == nullptr) return;
  std::int32_t initial = 0;
  const ICarPropertiesProvider* provider = root->PropertiesProvider();
  // No value of the car's own: the category's default is mounted, and the bag says so.
  if (provider == nullptr || !provider->TryGetInitialValue<std::int32_t>(definition->ID(), initial))
    _property->SetValue<std::int32_t>(_data->DefaultElementID(), this);
  // Subscribed only after the default may have been written, so that write does not trigger a load
  // of its own; the call below mounts the first set.
  _propertyChanged = _property->OnVauleChanged.Subscribe([this](Property&) { Load(); });
  Load();
}

void CarRimsTuning::Load() {
  ClearRims();
  if (_property == nullptr || !_data) return;
  const std::int32_t elementID = _property->GetValue<std::int32_t>(this);
  LoadableTuningInfo* element = nullptr;
  // An unknown ID falls back to the category's first available element. With none available,
  // element stays null and the wheels end up bare.
  if (!_data->TryGetElement(elementID, element)) {
    CarTuning::Logger().Error(engine::FormatString("Missing car rims with id {0}!", elementID), _data.get());
    if (!_data->AvailableElements().empty()) element = &_data->AvailableElements().front();
  }
  const engine::Template* rims = element != nullptr && !element->ElementPath().empty()
                                     ? engine::Resources::LoadTemplate(element->ElementPath())
                                     : nullptr;
  if (rims != nullptr) {
    for (const engine::Ref<WheelSetter>& wheel : _wheels) {
      WheelSetter* setter = wheel.Get();
      if (setter == nullptr) continue;
      engine::Transform* slot = setter->RimsRoot() != nullptr ? setter->RimsRoot() : setter->transform();
      engine::GameObject* instance = engine::Instantiate(*rims, slot);
      if (instance == nullptr) break;
      TuningPart* part = instance->GetComponent<TuningPart>();
      // Every wheel uses the same template, so one without a root TuningPart would fail on each of
      // them; the loop ends at the first.
      if (part == nullptr) {
        CarTuning::Logger().Error(
            "Rims template " + element->ElementPath() + " has no TuningPart at its root!", _data.get());
        engine::DestroyImmediate(instance);
        break;
      }
      // Recorded before AddPart, so the part is already in both lists while the root takes it in.
      _activeParts.emplace_back(part);
      _rimsOnWheels.emplace_back(setter, part);
      instance->transform()->SetLocalEulerAngles({0.0F, 180.0F, 0.0F});
      if (CarTuning* root = Root()) root->AddPart(part);
    }
  }
  // Also with no rims: listeners must see that the wheels are bare.
  OnRimsUpdated.Invoke();
}

void CarRimsTuning::ClearRims() {
  CarTuning* root = Root();
  for (const engine::Ref<TuningPart>& entry : _activeParts) {
    TuningPart* part = entry.Get();
    if (part == nullptr) continue;
    // The root lets go of the part before its object is destroyed.
    if (root != nullptr) root->RemovePart(part);
    engine::Destroy(part->gameObject());
  }
  _activeParts.clear();
  _rimsOnWheels.clear();
}

void CarRimsTuning::OnDestroy() {
  // The subscription goes first, so no property change can start another load during teardown.
  _propertyChanged.Reset();
  _property = nullptr;
  _data.reset();
  ClearRims();
}

}  // namespace tarn
