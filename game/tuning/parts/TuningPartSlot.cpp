/*
 * Turns the element id selected in the car's bag into a spawned part. Activated finds the
 * category's data and binds the matching property; each change of it runs Load, which looks the id
 * up and passes the element to Mount. The slot owns at most one part at a time, and
 * DestroyCurrentPart takes it off the car before a new one is spawned.
 */
#include "game/tuning/parts/TuningPartSlot.h"

#include <string>

#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "game/base/DebugLogger.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/garage/TuningCategoryData.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/properties/CarPropertiesProvider.h"
#include "game/tuning/properties/PropertyBag.h"
#include "game/vehicle/assembly/CarPropertiesByTuningType.h"

namespace tarn {

engine::Transform* TuningPartSlot::Point() const {
  if (engine::Transform* custom = _customPoint.Get()) return custom;
  return transform();
}

void TuningPartSlot::Activated() {
  CarTuning* root = Root();
  if (root == nullptr || root->PropertyBag() == nullptr) return;
  // A slot its car does not offer, or cannot select, stays empty without a word.
  const TuningDataCategoryInfo* category = nullptr;
  if (!root->tuningData.TryGetTuningCategory(_type, category) || category == nullptr) return;
  // Data of another kind than car parts casts to null, which ends the setup here.
  _data = std::dynamic_pointer_cast<CarPartCategoryData>(category->_data);
  if (!_data) return;
  const CarPropertiesByTuningType* table = CarTuningsHelper::PropertiesByTuningType();
  PropertyDefinitionPtr definition;
  if (table == nullptr || !table->TryGetProperty(_type, definition) || !definition) return;

  _bag = root->SharedPropertyBag();
  _property = _bag->GetProperty<std::int32_t>(*definition, this);
  if (_property == nullptr) return;
  // Only whether an initial value exists matters: `initial` is not read, as Load takes the id from
  // the property.
  std::int32_t initial = 0;
  const ICarPropertiesProvider* provider = root->PropertiesProvider();
  // Without a saved or received choice the car shows the category's default, and the
  // bag says so; nobody is told, since nothing changed.
  if (provider == nullptr || !provider->TryGetInitialValue<std::int32_t>(definition->ID(), initial))
    _property->SetValueWithoutNotify<std::int32_t>(_data->DefaultElementID(), this);
  _changed = _property->OnVauleChanged.Subscribe([this](Property&) { Load(); });
  // The first mount must be asked for, because the default above was set without notifying.
  Load();
}

void TuningPartSlot::Load() {
  if (_property == nullptr || !_data) return;
  const std::int32_t elementID = _property->GetValue<std::int32_t>(this);
  CarPartInfo* element = nullptr;
  if (!_data->TryGetElement(elementID, element)) {
    CarTuning::Logger().Error("Missing car part of type " + std::string(ToString(_type)) + " with id " +
                                  std::to_string(elementID) + "!",
                              _data.get());
    // The bag keeps the unknown id; the car shows the first element instead.
    element = _data->AvailableElements().empty() ? nullptr : &_data->AvailableElements().front();
  }
  // An empty category ends here too; the old part is still removed, so that choosing "no part"
  // clears the slot.
  if (element == nullptr || element->ElementPath().empty()) {
    DestroyCurrentPart();
    return;
  }
  Mount(*element);
}

void TuningPartSlot::Mount(const CarPartInfo& element) {
  const engine::Template* source = engine::Resources::LoadTemplate(element.ElementPath());
  // The old part goes even if the template was not found, so the slot never shows a part that is
  // no longer selected.
  DestroyCurrentPart();
  if (source == nullptr) return;
  engine::GameObject* spawned = engine::Instantiate(*source, Point());
  if (spawned == nullptr) return;
  auto* part = spawned->GetComponent<TuningPart>();
  if (part == nullptr) {
    // A template without a part root is no part this slot can mount.
    engine::Destroy(spawned);
    return;
  }
  CurrentPart = part;
  engine::Transform* placed = spawned->transform();
  placed->SetLocalPosition(element.Offset());
  placed->SetLocalRotation(engine::Euler(element.Rotation()));
  placed->SetLocalScale(element.Scale());
  // The part joins the car only once it is recorded and placed, so the car receives it in its
  // final pose.
  if (CarTuning* root = Root()) root->AddPart(part);
}

void TuningPartSlot::DestroyCurrentPart() {
  TuningPart* part = CurrentPart.Get();
  // Cleared before the car is told, so nothing called from here finds the outgoing part through
  // the slot.
  CurrentPart.Reset();
  if (part == nullptr) return;
  if (CarTuning* root = Root()) root->RemovePart(part);
  engine::Destroy(part->gameObject());
}

void TuningPartSlot::OnDestroy() {
  // The subscription goes first, as its callback captures `this`; the raw property pointer is
  // cleared before the bag behind it is released.
  _changed.Reset();
  _property = nullptr;
  _bag.reset();
  _data.reset();
  DestroyCurrentPart();
}

}  // namespace tarn
