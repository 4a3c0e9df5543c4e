#pragma once

#include <memory>
#include <optional>

#include "engine/core/Event.h"
#include "game/tuning/ui/EditableProperty.h"
#include "game/tuning/ui/TuningCategoryView.h"

namespace tarn {
class CarPropertiesByTuningType;
}

namespace tarn::TuningUI {

class Point;
class SwitchButtonsPanel;

// The view of one body-part category: the strip fits each element on the car.
class BaseTuningPartCategoryView : public TuningCategoryView {
 public:
  engine::Ref<SwitchButtonsPanel> _partsToggle;
  std::shared_ptr<CarPropertiesByTuningType> _propertiesData;
  std::optional<EditableProperty<std::int32_t>> _targetProperty;

  void OnDisable() override { Deactivate(); }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnSave() override;
  void OnRevert() override;

 private:
  void OnPartSelected(const Point* point);
  engine::Subscription _selected;
};

// The price of an element selected in a strip, and which part button it calls for;
// shared by the views that show part buttons.
int ElementPrice(TuningManager& manager, const Point& point);

}  // namespace tarn::TuningUI
