/*
 * Lets the player step through the elements of one part kind and shows each on the car. Activation
 * goes from the selected category to its part kind, slot, property definition and finally the live
 * property in the car's bag; if one of those lookups fails, no edit target is set. Selecting,
 * saving and reverting all work on that target and do nothing without it.
 */
#include "game/tuning/ui/BaseTuningPartCategoryView.h"

#include <string>

#include "engine/core/Debug.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/TuningPartSlot.h"
#include "game/tuning/ui/SwitchButtonsPanel.h"
#include "game/tuning/ui/TuningManager.h"
#include "game/vehicle/assembly/CarPropertiesByTuningType.h"

namespace tarn::TuningUI {

int ElementPrice(TuningManager& manager, const Point& point) {
  if (point.IsAvailalbe() || point.Info == nullptr) {
    manager.HideCareerPartButton();
    manager.HideTLEPartButton();
    return 0;
  }
  // Only Free and Currency elements reach the default branch and report their own price. A Career
  // element priced 500 returns 0 and shows its part button instead.
  switch (point.Info->UnlockType()) {
    case UnlockType::TLE:
      manager.ShowTLEPartButton(point.Info->GlobalGameItem());
      return 0;
    case UnlockType::Career:
      manager.ShowCareerPartButton(point.Info->GlobalGameItem());
      return 0;
    default:
      manager.HideCareerPartButton();
      manager.HideTLEPartButton();
      return point.Info->Price();
  }
}

void BaseTuningPartCategoryView::OnActivated() {
  tarn::CarTuning* tuning = CarTuning();
  const TuningCategory category = TuningManager->SelectedCategory;
  const TuningDataCategoryInfo* entry = nullptr;
  // The null test runs first, so the lookup is reached only with a car present.
  if (tuning == nullptr || !tuning->tuningData.TryGetTuningCategory(category, entry)) {
    engine::Debug::LogError("Missing tuning category info for category " + std::string(ToString(category)),
                            this);
    return;
  }
  const TuningType type = entry->TuningType;
  TuningPartSlot* slot = nullptr;
  // The slot is looked up just to confirm that the car has one for this kind; the edits go through
  // the property.
  if (!tuning->TryGetTuning<TuningPartSlot>(slot, [type](TuningPartSlot& s) { return s.Type() == type; })) {
    engine::Debug::LogError("Missing tuning slot for tuning type " + std::string(tarn::ToString(type)), this);
    return;
  }
  PropertyDefinitionPtr definition;
  if (!_propertiesData || !_propertiesData->TryGetProperty(type, definition) || !definition) {
    engine::Debug::LogError("Missing tuning property for tuning type " + std::string(tarn::ToString(type)),
                            this);
    return;
  }
  tarn::PropertyBag* bag = tuning->PropertyBag();
  if (bag == nullptr) return;
  // Built in place because EditableProperty can't be copied. It reads the current value now, which
  // is what Revert returns to until a save.
  _targetProperty.emplace(bag->GetProperty<std::int32_t>(*definition, this), this);
  if (SwitchButtonsPanel* strip = _partsToggle.Get()) {
    strip->Initialize(type, *entry);
    strip->Open();
    // After the first selection: the view starts at price 0 until the player steps.
    _selected = strip->OnSelect.Subscribe([this](const Point* point) { OnPartSelected(point); });
  }
}

void BaseTuningPartCategoryView::OnPartSelected(const Point* point) {
  if (point == nullptr || !_targetProperty || !TuningManager) return;
  // Written even for a locked element, so the car previews it, but saved only if available. With 3
  // saved, stepping to locked 5 shows 5 and Revert restores 3; stepping to available 4 saves it,
  // and Revert then gives 4.
  _targetProperty->SetCurrentValue(point->ID());
  if (point->IsAvailalbe()) _targetProperty->Save(CarKey());
  ChangePrice(ElementPrice(*TuningManager, *point));
}

void BaseTuningPartCategoryView::OnSave() {
  if (!_targetProperty) return;
  // Saves whatever is shown, available or not, and then records the selected element as bought.
  _targetProperty->Save(CarKey());
  if (const SwitchButtonsPanel* strip = _partsToggle.Get();
      strip != nullptr && strip->SelectedPoint != nullptr)
    CarTuningsHelper::SetBoughtPart(CarKey(), strip->SelectedPoint->Type, strip->SelectedPoint->ID());
}

void BaseTuningPartCategoryView::OnRevert() {
  if (_targetProperty) _targetProperty->Revert();
}

void BaseTuningPartCategoryView::OnDeactivated() {
  // The target is cleared before the strip closes, so a selection raised during Close stops at the
  // guard in OnPartSelected. Nothing is reverted here: an unsaved preview stays in the bag unless
  // OnRevert ran earlier.
  if (_targetProperty) _targetProperty->Dispose();
  _targetProperty.reset();
  if (SwitchButtonsPanel* strip = _partsToggle.Get()) strip->Close();
  _selected.Reset();
}

}  // namespace tarn::TuningUI
