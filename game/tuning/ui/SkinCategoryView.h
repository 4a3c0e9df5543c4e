/*
 * Declares the picker for a car's skin, with the on/off switches that go with it. The view keeps
 * widgets and property definitions in some members and the values being edited in others: one
 * optional for the skin, and maps keyed by colour type or by switch for the rest. Activation, save
 * and revert arrive through overridden hooks, and disabling the component deactivates the view.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "game/tuning/properties/PropertyDefinition.h"
#include "game/tuning/ui/EditableProperty.h"
#include "game/tuning/ui/PaintCategoryViews.h"
#include "game/tuning/ui/SliderPanel.h"

namespace tarn {
class Skin;
}
namespace tarn::engine::ui {
class Toggle;
}

namespace tarn::TuningUI {

class Point;
class SwitchButtonsPanel;

// One feature switch of a skin (stripes on or off); saved at once, free.
class SkinPropertyToggle : public engine::Component {
 public:
  // Passes the toggle itself along with the new state, so one handler can tell several switches
  // apart.
  engine::Event<SkinPropertyToggle*, bool> OnValueChanged;
  engine::Ref<engine::ui::Toggle> _toggle;
  PropertyDefinitionPtr _targetProperty;

  const PropertyDefinitionPtr& TargetProperty() const { return _targetProperty; }
  void Show(bool isOn);
  void Hide();

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  std::uint64_t _listener = 0;
};

// The skin category: the strip of skins, then the colours, metallic, smoothness and
// feature switches the chosen skin offers.
class SkinCategoryView : public PickerView {
 public:
  engine::Ref<SwitchButtonsPanel> _partsToggle;
  engine::Ref<ColorsSwitcher> _colorSwitcher;
  engine::Ref<SliderPanel> _metallicSlider, _smoothnessSlider;
  std::vector<SkinType> _availableStyles;
  int _colorChangePrice = 1000;
  SliderTuningInfo _metallicSliderInfo, _smoothnessSliderInfo;
  PropertyDefinitionPtr _skinPropertyDefinition;
  std::vector<PropertyByColorType> _colorProperties, _metallicProperties, _smoothnessProperties;
  std::vector<engine::Ref<SkinPropertyToggle>> _featureToggles;
  ColorType _currentColorType = ColorType::None;
  // Empty until a property is put in it, so it has to be tested before it is dereferenced.
  std::optional<EditableProperty<std::int32_t>> _skinProperty;
  std::map<ColorType, std::unique_ptr<EditableProperty<engine::Color>>> _activeColorProperties;
  std::map<ColorType, std::unique_ptr<EditableProperty<float>>> _activeMetallicProperties,
      _activeSmoothnessProperties;
  // Keyed by the toggle's address. The map owns the edited value but not the toggle, so an entry
  // must go before its toggle does.
  std::map<SkinPropertyToggle*, std::unique_ptr<EditableProperty<bool>>> _activeFeatureProperties;

  void OnDisable() override { Deactivate(); }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnSave() override;
  void OnRevert() override;

 private:
  Skin* CurrentSkin() const;
  bool Offers(const PropertyDefinitionPtr& definition) const;
  void BuildFeatures();
  void BuildColors();
  void BuildSliders();
  void ColorsOn();
  void ColorsOff();
  void SelectColor(ColorType type);
  void ShowSliders();
  // The point lies in the strip panel's own vector, which Initialize clears, so use it during the
  // call and don't store it.
  void OnPartSelected(const Point* point);
  void UpdatePrice();
  void ClearAll();

  engine::Subscription _selected, _switched, _metallicChanged, _smoothnessChanged;
  std::vector<engine::Subscription> _featureChanged;
};

}  // namespace tarn::TuningUI
