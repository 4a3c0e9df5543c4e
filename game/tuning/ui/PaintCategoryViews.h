/*
 * Declares views that tie a car's stored tuning values to controls on screen. PropertyDefinition
 * members name the values, EditableProperty members hold the ones being edited, and Subscription
 * members keep the listening to sliders and strips alive. The five views share one cycle:
 * OnActivated binds and wires, OnSave or OnRevert settles the edits, and OnDeactivated lets go.
 * Views that edit a colour inherit the picker helpers from PickerView, while the rims view, which
 * has no colour, derives from TuningCategoryView directly.
 */
#pragma once

// The colour and wheel views: body paint, glass tint, rims paint, rims and neon, with
// the colour-target switcher they share with the skin view.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "game/tuning/properties/PropertyDefinition.h"
#include "game/tuning/ui/EditableProperty.h"
#include "game/tuning/ui/SliderPanel.h"
#include "game/tuning/ui/TuningCategoryView.h"
#include "game/tuning/ui/TuningPanel.h"

namespace tarn {
class HSVColorView;
}
namespace tarn::engine::ui {
class Image;
class RichText;
class Toggle;
}  // namespace tarn::engine::ui

namespace tarn::TuningUI {

class Point;
class SwitchButtonsPanel;

// "DiskColor": the colour toggles' objects are named by it.
const char* ToString(ColorType type);

// Ties one property to the colour slot it belongs to. The skin view walks lists of these to find
// which colours, metallic values and smoothness values a skin offers.
struct PropertyByColorType {
  ColorType colorType = ColorType::None;
  PropertyDefinitionPtr propertyDefinition;
};

// The panel of the colour picker.
class ColorPanel : public TuningPanel {
 public:
  // The type is qualified because the member takes the same name, and inside the class the bare
  // name means the member.
  TuningUI::ColorType ColorType = ColorType::None;
  engine::Ref<HSVColorView> color;
};

class ColorTypeToggle : public engine::Component {
 public:
  engine::Ref<engine::ui::Toggle> _toggle;
  engine::Ref<engine::ui::Image> _background;
  engine::Ref<engine::ui::RichText> _text;

  // May return null when no toggle is assigned, so test the result before use.
  engine::ui::Toggle* Toggle() const { return _toggle.Get(); }
  void Show() { gameObject()->SetActive(true); }
  void Hide() { gameObject()->SetActive(false); }
  bool WantsFrameCallbacks() const override { return false; }
};

// Lets the player choose which colour slot the picker edits. The skin view enables the slots it
// needs, opens the panel, marks one slot active and then listens to OnColorChanged.
class ColorsSwitcher : public TuningPanel {
 public:
  engine::Event<ColorType> OnColorChanged;
  engine::Color defaultColor{0.2F, 0.2F, 0.25F, 1.0F};
  engine::AudioClipPtr sound;
  std::vector<std::pair<ColorType, engine::Ref<ColorTypeToggle>>> _toggles;
  bool first = true;

  void OnOpened() override;
  void OnClosed() override;
  void EnableAll();
  // Called before a new set of slots is enabled one by one through SetEnabled, so that slots of an
  // earlier skin do not stay on offer.
  void DisableAll();
  void SetEnabled(ColorType type, bool enabled);
  void SetActvie(ColorType colorType);
  void UpdateToggles();
  void ChangeActiveToogle(bool value);

 private:
  // Keeps a toggle beside its listener id, since removing a listener takes both the toggle's event
  // and the id.
  std::vector<std::pair<engine::Ref<engine::ui::Toggle>, std::uint64_t>> _listeners;
};

// What the paint views share: the picker, shown through its panel.
class PickerView : public TuningCategoryView {
 public:
  engine::Ref<HSVColorView> _colorPicker;
  engine::Ref<ColorPanel> _colorPanel;

 protected:
  void ShowPicker(bool shown);
  // A handler that captures its view must be ended with StopListeningToPicker when the view is
  // deactivated, because the picker is a separate object that can outlive that use.
  void ListenToPicker(std::function<void(const engine::Color&)> handler);
  void StopListeningToPicker();
  void ShowColor(const engine::Color& color);

 private:
  std::uint64_t _pickerListener = 0;
  // The picker that issued _pickerListener; an id has meaning only together with the object it
  // came from.
  engine::Ref<HSVColorView> _listened;
};

class BodyPaintCategoryView : public PickerView {
 public:
  engine::Ref<SliderPanel> _metallicSlider, _smoothnessSlider;
  PropertyDefinitionPtr _bodyColorPropertyDefinition, _metallicPropertyDefinition,
      _smoothnessPropertyDefinition;
  int _bodyPaintChangePrice = 5000;
  SliderTuningInfo _metallicSliderInfo, _smoothnessSliderInfo;
  // Empty means that no property is bound, so test it before reading or saving.
  std::optional<EditableProperty<engine::Color>> _bodyColorProperty;
  std::optional<EditableProperty<float>> _metallicProperty, _smoothnessProperty;

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnSave() override;
  void OnRevert() override;

 private:
  void UpdatePrice();
  engine::Subscription _metallicChanged, _smoothnessChanged;
};

class GlassPaintCategoryView : public PickerView {
 public:
  engine::Ref<SliderPanel> _tonerSlider;
  PropertyDefinitionPtr _glassColorPropertyDefinition, _tonerPropertyDefinition;
  int _glassColorChangePrice = 5000;
  SliderTuningInfo _tonerSliderInfo;
  std::optional<EditableProperty<engine::Color>> _glassColorProperty;
  std::optional<EditableProperty<float>> _tonerProperty;

  static bool IsGlassColorSame(const engine::Color& color1, const engine::Color& color2);

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnSave() override;
  void OnRevert() override;

 private:
  void UpdatePrice();
  engine::Subscription _tonerChanged;
};

class RimsPaintCategoryView : public PickerView {
 public:
  // The definitions for one colour slot. RimsProperties is the live counterpart, built from this
  // and a car's property bag.
  struct RimsPropertiesByColorType {
    TuningUI::ColorType colorType = ColorType::None;
    PropertyDefinitionPtr colorPropertyDefinition, metallicPropertyDefinition, smoothnessPropertyDefinition;
  };
  class RimsProperties {
   public:
    RimsProperties(const RimsPropertiesByColorType& source, tarn::PropertyBag& bag,
                   const engine::Object* holder);
    // Optional one by one, so a slot can carry a colour without metallic or smoothness.
    std::optional<EditableProperty<engine::Color>> colorProperty;
    std::optional<EditableProperty<float>> metallicProperty, smoothnessProperty;
    void Save(std::string_view carID);
    void Revert();
    void Dispose();
  };

  engine::Ref<ColorsSwitcher> _colorSwitcher;
  int _changePrice = 1000;
  engine::Ref<SliderPanel> _metallicSlider, _smoothnessSlider;
  SliderTuningInfo _metallicSliderInfo, _smoothnessSliderInfo;
  std::vector<RimsPropertiesByColorType> _properties;
  // Key into _activeProperties for the slot being edited; None stands for no selection.
  ColorType _currentColorType = ColorType::None;
  // Owns the bound properties of the slots. Because they sit behind unique_ptr, moving a pointer
  // does not move the object it owns.
  std::map<ColorType, std::unique_ptr<RimsProperties>> _activeProperties;
  // The bound is written out, so adding a fourth colour means raising the 3 as well, or the
  // initialiser will not compile.
  ColorType _availableColors[3] = {ColorType::DiskColor, ColorType::DiskSecondColor, ColorType::DiskColor_3};

  void OnDisable() override { Deactivate(); }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnSave() override;
  void OnRevert() override;

 private:
  // Hands out a raw pointer without ownership; do not keep it once _activeProperties has been
  // cleared or rebuilt.
  RimsProperties* Current() const;
  void ShowCurrent();
  void UpdatePrice();
  engine::Subscription _switched, _metallicChanged, _smoothnessChanged;
};

class RimsCategoryView : public TuningCategoryView {
 public:
  engine::Ref<SwitchButtonsPanel> _partsToggle;
  engine::Ref<SliderPanel> _diameterSlider;
  SliderTuningInfo _diametrSliderInfo;
  PropertyDefinitionPtr _rimsPropertyDefinition, _diamaterPropertyDefinition;
  // The diameter is stored as a whole number, while SliderPanel reports its value as a float, so a
  // conversion lies between the two.
  std::optional<EditableProperty<std::int32_t>> _rimsProperty, _diameterProperty;

  void OnDisable() override { Deactivate(); }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnSave() override;
  void OnRevert() override;

 private:
  void UpdatePrice();
  engine::Subscription _selected, _diameterChanged;
};

class NeonCategoryView : public PickerView {
 public:
  engine::Ref<SwitchButtonsPanel> _partsToggle;
  int _colorChangePrice = 1000;
  PropertyDefinitionPtr _neonPropertyDefinition, _colorPropertyDefinition;
  TuningType _neonTuningType = TuningType::neon;
  std::optional<EditableProperty<std::int32_t>> _neonProperty;
  std::optional<EditableProperty<engine::Color>> _colorProperty;

  // Disabling the object takes the same way out as leaving the category.
  void OnDisable() override { Deactivate(); }

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnSave() override;
  void OnRevert() override;

 private:
  void UpdatePrice();
  engine::Subscription _selected;
};

}  // namespace tarn::TuningUI
