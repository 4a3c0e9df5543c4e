/*
 * Edits the paint, rims and neon of a car and prices the changes. Each category view follows one
 * cycle: OnActivated wraps values from the car's property bag in EditableProperty objects, fills
 * the controls and subscribes to them; the handlers write the current value and call UpdatePrice;
 * OnSave stores the values under the car's key, or OnRevert puts them back; OnDeactivated
 * unsubscribes and disposes the wrappers. A wrapper is empty when the car lacks that property, so
 * its uses are guarded. PickerView keeps the single colour listener, and ColorsSwitcher tells the
 * rims view which colour the shared controls are editing.
 */
#include "game/tuning/ui/PaintCategoryViews.h"

#include <array>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/CarRimsTuning.h"
#include "game/tuning/parts/DiskMeshHelper.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/parts/TuningPartSlot.h"
#include "game/tuning/ui/BaseTuningPartCategoryView.h"
#include "game/tuning/ui/SwitchButtonsPanel.h"
#include "game/tuning/ui/TuningManager.h"
#include "game/ui/widgets/HSVColorView.h"

namespace tarn::TuningUI {

namespace {

constexpr engine::Color kBlack{0.0F, 0.0F, 0.0F, 1.0F};

// Leaves the target empty when the bag, the definition or the property is missing. The views read
// an empty wrapper as a setting this car does not have.
template <PropertyValueKind T>
void Make(std::optional<EditableProperty<T>>& target, tarn::PropertyBag* bag,
          const PropertyDefinitionPtr& definition, const engine::Object* holder) {
  target.reset();
  if (bag == nullptr || !definition) return;
  TypedProperty<T>* property = nullptr;
  if (bag->TryGetProperty<T>(definition.get(), property, holder) && property != nullptr)
    target.emplace(property, holder);
}

// An empty property counts as unmodified, so it adds nothing to a price.
template <PropertyValueKind T>
bool Modified(const std::optional<EditableProperty<T>>& property) {
  return property && property->IsModified();
}

// Takes pointers because the elements of an initializer list are copies; the wrappers themselves
// have to be saved.
template <PropertyValueKind T>
void SaveEach(std::string_view carID, std::initializer_list<std::optional<EditableProperty<T>>*> properties) {
  for (auto* property : properties)
    if (*property) (*property)->Save(carID);
}

// Dispose has to come before reset, which destroys the wrapper. An empty property passes through
// untouched.
template <PropertyValueKind T>
void RevertAndDispose(std::optional<EditableProperty<T>>& property) {
  if (property) property->Dispose();
  property.reset();
}

// Null when the view has no car tuning. Make accepts a null bag, so some callers pass the result
// on unchecked.
tarn::PropertyBag* BagOf(const TuningCategoryView& view) {
  tarn::CarTuning* tuning = view.CarTuning();
  return tuning != nullptr ? tuning->PropertyBag() : nullptr;
}

void InitSlider(const engine::Ref<SliderPanel>& slider, float value, const SliderTuningInfo& info) {
  if (SliderPanel* panel = slider.Get()) panel->Initialize(value, info);
}

void OpenSlider(const engine::Ref<SliderPanel>& slider, bool open) {
  if (SliderPanel* panel = slider.Get()) {
    if (open) {
      panel->Open();
    } else {
      panel->Close();
    }
  }
}

// Without a panel it returns an empty subscription, which the views can reset like any other. The
// handler moves into the closure and lives as long as the subscription does.
engine::Subscription ListenToSlider(const engine::Ref<SliderPanel>& slider,
                                    std::function<void(float)> handler) {
  SliderPanel* panel = slider.Get();
  if (panel == nullptr) return {};
  return panel->OnValueChanged.Subscribe(
      [handler = std::move(handler)](SliderPanel*, float value) { handler(value); });
}

// The source is created on the main camera's object. With no clip or no camera the sound is
// skipped without an error.
void PlayOneShot(const engine::AudioClipPtr& clip) {
  engine::Camera* camera = engine::Camera::main();
  if (!clip || camera == nullptr) return;
  Tarn_CreateAudioSource::NewAudioSource(camera->gameObject(), clip->name, 0.0F, 0.0F, 1.0F, clip, false,
                                         true, true);
}

}  // namespace

const char* ToString(ColorType type) {
  // The names must stay in the numeric order of ColorType, since the value is the index. A new
  // type needs a new entry here and a higher bound below; a value outside the table gives an empty
  // string.
  static constexpr std::array<const char*, 10> kNames = {
      "None",        "BodyColor",   "DiskColor",   "DiskSecondColor", "GlassColor",
      "DiskColor_3", "BodyColor_1", "BodyColor_2", "BodyColor_3",     "BodyWaveColor"};
  const auto index = static_cast<std::int32_t>(type);
  return index >= 0 && index < 10 ? kNames[static_cast<std::size_t>(index)] : "";
}

// ---- the colour switcher ----

void ColorsSwitcher::OnOpened() {
  _listeners.clear();
  for (const auto& [type, entry] : _toggles)
    if (ColorTypeToggle* toggle = entry.Get())
      if (engine::ui::Toggle* control = toggle->Toggle())
        _listeners.emplace_back(
            control, control->onValueChanged.AddListener([this](bool on) { ChangeActiveToogle(on); }));
}

void ColorsSwitcher::OnClosed() {
  // A toggle destroyed while the switcher was open reads as null and is skipped.
  for (auto& [control, id] : _listeners)
    if (engine::ui::Toggle* t = control.Get()) t->onValueChanged.RemoveListener(id);
  _listeners.clear();
}

void ColorsSwitcher::EnableAll() {
  for (const auto& [type, entry] : _toggles)
    if (ColorTypeToggle* toggle = entry.Get()) toggle->Show();
}

void ColorsSwitcher::DisableAll() {
  for (const auto& [type, entry] : _toggles)
    if (ColorTypeToggle* toggle = entry.Get()) toggle->Hide();
}

// Changes the first entry of this type and stops. A type that is not in the list is ignored.
void ColorsSwitcher::SetEnabled(ColorType type, bool enabled) {
  for (const auto& [candidate, entry] : _toggles) {
    if (candidate != type) continue;
    if (ColorTypeToggle* toggle = entry.Get()) {
      if (enabled) {
        toggle->Show();
      } else {
        toggle->Hide();
      }
    }
    return;
  }
}

// Turns on the toggle of this type and turns the others off. The repaint at the end is needed even
// when no toggle changed, because then no change event would trigger it.
void ColorsSwitcher::SetActvie(ColorType colorType) {
  for (const auto& [type, entry] : _toggles)
    if (ColorTypeToggle* toggle = entry.Get())
      if (engine::ui::Toggle* control = toggle->Toggle()) control->SetIsOn(type == colorType);
  UpdateToggles();
}

void ColorsSwitcher::UpdateToggles() {
  for (const auto& [type, entry] : _toggles) {
    ColorTypeToggle* toggle = entry.Get();
    if (toggle == nullptr) continue;
    const engine::ui::Toggle* control = toggle->Toggle();
    // A hidden toggle counts as off even if its control is still on, so it does not keep the
    // selected look.
    const bool on = toggle->gameObject()->activeSelf() && control != nullptr && control->isOn();
    // The selected toggle is black text on white, the others white text on the default colour.
    if (engine::ui::Image* background = toggle->_background.Get())
      background->SetColor(on ? engine::Color::white() : defaultColor);
    if (engine::ui::RichText* text = toggle->_text.Get())
      text->SetColor(on ? kBlack : engine::Color::white());
  }
}

// The value is ignored because this runs for toggles going off as well as on; the list is scanned
// for what is on now. One switch can therefore report the same type more than once, and the rims
// view drops the repeats.
void ColorsSwitcher::ChangeActiveToogle(bool /*value*/) {
  // The first change passes without a sound, since it can come from SetActvie setting the starting
  // colour and not from a tap.
  if (!first) PlayOneShot(sound);
  first = false;
  UpdateToggles();
  for (const auto& [type, entry] : _toggles) {
    const ColorTypeToggle* toggle = entry.Get();
    if (toggle == nullptr || !toggle->gameObject()->activeSelf()) continue;
    if (const engine::ui::Toggle* control = toggle->_toggle.Get(); control != nullptr && control->isOn())
      OnColorChanged.Invoke(type);
  }
}

// ---- the picker ----

void PickerView::ShowPicker(bool shown) {
  if (ColorPanel* panel = _colorPanel.Get()) {
    if (shown) {
      panel->Open();
    } else {
      panel->Close();
    }
  }
}

void PickerView::ListenToPicker(std::function<void(const engine::Color&)> handler) {
  // Removes the earlier handler first, so a view that listens again does not get each colour
  // twice.
  StopListeningToPicker();
  if (HSVColorView* picker = _colorPicker.Get()) {
    // Kept apart from _colorPicker so that the listener is removed from the object it was added
    // to, even if that field has changed since.
    _listened = picker;
    _pickerListener =
        picker->ColorChanged().AddListener([handler = std::move(handler)](engine::Color c) { handler(c); });
  }
}

// May be called with nothing to stop: the ref is null then and the fields are just cleared again.
void PickerView::StopListeningToPicker() {
  if (HSVColorView* picker = _listened.Get()) picker->ColorChanged().RemoveListener(_pickerListener);
  _listened = nullptr;
  _pickerListener = 0;
}

// Sets the colour without an event, which would run the picker handler and write the shown colour
// back as if the player had chosen it.
void PickerView::ShowColor(const engine::Color& color) {
  if (HSVColorView* picker = _colorPicker.Get()) picker->SetColorWithoutNotify(color);
}

// ---- body paint ----

void BodyPaintCategoryView::OnActivated() {
  tarn::PropertyBag* bag = BagOf(*this);
  Make(_bodyColorProperty, bag, _bodyColorPropertyDefinition, this);
  Make(_metallicProperty, bag, _metallicPropertyDefinition, this);
  Make(_smoothnessProperty, bag, _smoothnessPropertyDefinition, this);
  // The picker and the sliders get their starting values before the handlers are attached, so that
  // filling the controls is not taken for an edit.
  if (_bodyColorProperty) ShowColor(_bodyColorProperty->CurrentValue());
  // The handlers capture this and reach the wrappers through it, so they must be gone once the
  // view closes; OnDeactivated sees to that.
  ListenToPicker([this](const engine::Color& color) {
    if (_bodyColorProperty) _bodyColorProperty->SetCurrentValue(color);
    UpdatePrice();
  });
  // A car without this property still gets the slider, starting at 0. Moving it then changes no
  // value and costs nothing.
  InitSlider(_metallicSlider, _metallicProperty ? _metallicProperty->CurrentValue() : 0.0F,
             _metallicSliderInfo);
  InitSlider(_smoothnessSlider, _smoothnessProperty ? _smoothnessProperty->CurrentValue() : 0.0F,
             _smoothnessSliderInfo);
  _metallicChanged = ListenToSlider(_metallicSlider, [this](float value) {
    if (_metallicProperty) _metallicProperty->SetCurrentValue(value);
    UpdatePrice();
  });
  _smoothnessChanged = ListenToSlider(_smoothnessSlider, [this](float value) {
    if (_smoothnessProperty) _smoothnessProperty->SetCurrentValue(value);
    UpdatePrice();
  });
  ShowPicker(true);
  OpenSlider(_metallicSlider, true);
  OpenSlider(_smoothnessSlider, true);
}

// A price is added once for each modified property, however far it moved. With a paint price of
// 300 and a metallic price of 100, changing both costs 400, and a second drag of the same slider
// adds nothing.
void BodyPaintCategoryView::UpdatePrice() {
  int total = 0;
  if (Modified(_bodyColorProperty)) total += _bodyPaintChangePrice;
  if (Modified(_metallicProperty)) total += _metallicSliderInfo.changePrice;
  if (Modified(_smoothnessProperty)) total += _smoothnessSliderInfo.changePrice;
  ChangePrice(total);
}

void BodyPaintCategoryView::OnSave() {
  const std::string key = CarKey();
  // Saved on its own because SaveEach handles one value type per call, and this one holds a colour
  // while the other two hold floats.
  if (_bodyColorProperty) _bodyColorProperty->Save(key);
  SaveEach<float>(key, {&_metallicProperty, &_smoothnessProperty});
}

// The wrappers stay in place after this, so the player can go on editing the same properties.
void BodyPaintCategoryView::OnRevert() {
  if (_bodyColorProperty) _bodyColorProperty->Revert();
  if (_metallicProperty) _metallicProperty->Revert();
  if (_smoothnessProperty) _smoothnessProperty->Revert();
}

// Listening stops before the wrappers go and the panels close, so an event raised while closing
// cannot reach a handler.
void BodyPaintCategoryView::OnDeactivated() {
  StopListeningToPicker();
  _metallicChanged.Reset();
  _smoothnessChanged.Reset();
  RevertAndDispose(_bodyColorProperty);
  RevertAndDispose(_metallicProperty);
  RevertAndDispose(_smoothnessProperty);
  ShowPicker(false);
  OpenSlider(_metallicSlider, false);
  OpenSlider(_smoothnessSlider, false);
}

// ---- glass tint ----

bool GlassPaintCategoryView::IsGlassColorSame(const engine::Color& color1, const engine::Color& color2) {
  // Alpha is left out because it carries the toner, which has its own property and price. Colours
  // that differ just in alpha, 0.5 against 0.9, are the same here. The comparison is exact, so the
  // smallest change in red, green or blue counts.
  return color1.r == color2.r && color1.g == color2.g && color1.b == color2.b;
}

void GlassPaintCategoryView::OnActivated() {
  tarn::PropertyBag* bag = BagOf(*this);
  _glassColorProperty.reset();
  // Done by hand instead of through Make because the wrapper needs the comparison that ignores
  // alpha.
  TypedProperty<engine::Color>* glass = nullptr;
  if (bag != nullptr && _glassColorPropertyDefinition &&
      bag->TryGetProperty<engine::Color>(_glassColorPropertyDefinition.get(), glass, this) &&
      glass != nullptr)
    _glassColorProperty.emplace(glass, &IsGlassColorSame, this);
  Make(_tonerProperty, bag, _tonerPropertyDefinition, this);
  if (_glassColorProperty) ShowColor(_glassColorProperty->CurrentValue());
  ListenToPicker([this](const engine::Color& color) {
    // Keeps the glass colour's alpha equal to the toner: the picker's own alpha is replaced, and
    // is used only when there is no toner property.
    const float toner = _tonerProperty ? _tonerProperty->CurrentValue() : color.a;
    if (_glassColorProperty) _glassColorProperty->SetCurrentValue({color.r, color.g, color.b, toner});
    UpdatePrice();
  });
  InitSlider(_tonerSlider, _tonerProperty ? _tonerProperty->CurrentValue() : 0.0F, _tonerSliderInfo);
  _tonerChanged = ListenToSlider(_tonerSlider, [this](float value) {
    // The toner is written twice, to its own property and to the alpha of the glass colour.
    // Leaving out the second would let the two drift apart until the next colour pick.
    if (_tonerProperty) _tonerProperty->SetCurrentValue(value);
    if (_glassColorProperty) {
      engine::Color color = _glassColorProperty->CurrentValue();
      color.a = value;
      _glassColorProperty->SetCurrentValue(color);
    }
    UpdatePrice();
  });
  ShowPicker(true);
  OpenSlider(_tonerSlider, true);
}

// Moving the toner also changes the glass colour's alpha, but the comparison ignores alpha, so the
// player pays for the toner alone and not for the colour too.
void GlassPaintCategoryView::UpdatePrice() {
  int total = 0;
  if (Modified(_glassColorProperty)) total += _glassColorChangePrice;
  if (Modified(_tonerProperty)) total += _tonerSliderInfo.changePrice;
  ChangePrice(total);
}

void GlassPaintCategoryView::OnSave() {
  const std::string key = CarKey();
  if (_glassColorProperty) _glassColorProperty->Save(key);
  if (_tonerProperty) _tonerProperty->Save(key);
}

void GlassPaintCategoryView::OnRevert() {
  if (_glassColorProperty) _glassColorProperty->Revert();
  if (_tonerProperty) _tonerProperty->Revert();
  // The controls are set without events, because the handlers would treat the restored values as
  // new edits.
  if (_glassColorProperty) ShowColor(_glassColorProperty->DefaultValue);
  if (_tonerProperty) {
    if (SliderPanel* slider = _tonerSlider.Get()) slider->SetValueWithoutNotify(_tonerProperty->DefaultValue);
    // Alpha is set again from the toner's default after both reverts, so colour and toner agree.
    // As alpha is not compared, this does not mark the colour as modified.
    if (_glassColorProperty) {
      engine::Color color = _glassColorProperty->CurrentValue();
      color.a = _tonerProperty->DefaultValue;
      _glassColorProperty->SetCurrentValue(color);
    }
  }
}

void GlassPaintCategoryView::OnDeactivated() {
  StopListeningToPicker();
  _tonerChanged.Reset();
  RevertAndDispose(_glassColorProperty);
  RevertAndDispose(_tonerProperty);
  ShowPicker(false);
  OpenSlider(_tonerSlider, false);
}

// ---- rims paint ----

RimsPaintCategoryView::RimsProperties::RimsProperties(const RimsPropertiesByColorType& source,
                                                      tarn::PropertyBag& bag, const engine::Object* holder) {
  // The three are filled independently, so a set may hold a colour but no metallic or smoothness
  // value, and each use has to check its own.
  Make(colorProperty, &bag, source.colorPropertyDefinition, holder);
  Make(metallicProperty, &bag, source.metallicPropertyDefinition, holder);
  Make(smoothnessProperty, &bag, source.smoothnessPropertyDefinition, holder);
}

void RimsPaintCategoryView::RimsProperties::Save(std::string_view carID) {
  if (colorProperty) colorProperty->Save(carID);
  if (metallicProperty) metallicProperty->Save(carID);
  if (smoothnessProperty) smoothnessProperty->Save(carID);
}

void RimsPaintCategoryView::RimsProperties::Revert() {
  if (colorProperty) colorProperty->Revert();
  if (metallicProperty) metallicProperty->Revert();
  if (smoothnessProperty) smoothnessProperty->Revert();
}

// Has to run before the set is dropped from the map; OnDeactivated calls it for each entry and
// then clears.
void RimsPaintCategoryView::RimsProperties::Dispose() {
  if (colorProperty) colorProperty->Dispose();
  if (metallicProperty) metallicProperty->Dispose();
  if (smoothnessProperty) smoothnessProperty->Dispose();
}

// Null when the selected colour type has no entry, for instance after the view has closed.
// Handlers call this at each event and must check the result.
RimsPaintCategoryView::RimsProperties* RimsPaintCategoryView::Current() const {
  const auto found = _activeProperties.find(_currentColorType);
  return found != _activeProperties.end() ? found->second.get() : nullptr;
}

// Moves the shared controls to the selected colour's values without events. Otherwise switching
// from one colour to another would send values through the handlers as edits. A missing property
// leaves its control as it was.
void RimsPaintCategoryView::ShowCurrent() {
  const RimsProperties* current = Current();
  if (current == nullptr) return;
  if (current->colorProperty) ShowColor(current->colorProperty->CurrentValue());
  if (SliderPanel* slider = _metallicSlider.Get(); slider != nullptr && current->metallicProperty)
    slider->SetValueWithoutNotify(current->metallicProperty->CurrentValue());
  if (SliderPanel* slider = _smoothnessSlider.Get(); slider != nullptr && current->smoothnessProperty)
    slider->SetValueWithoutNotify(current->smoothnessProperty->CurrentValue());
}

void RimsPaintCategoryView::OnActivated() {
  tarn::CarTuning* tuning = CarTuning();
  CarRimsTuning* rims = nullptr;
  // Without a tuned rim, its disk helper and a property bag the view opens nothing. The first
  // active part alone is examined and speaks for the whole set.
  if (tuning == nullptr || !tuning->TryGetTuning<CarRimsTuning>(rims) || rims->ActiveParts().empty()) return;
  TuningPart* part = rims->ActiveParts().front().Get();
  const DiskMeshHelper* disk =
      part != nullptr ? part->gameObject()->GetComponentInChildren<DiskMeshHelper>() : nullptr;
  tarn::PropertyBag* bag = tuning->PropertyBag();
  if (disk == nullptr || bag == nullptr) return;
  ColorsSwitcher* switcher = _colorSwitcher.Get();
  // All toggles are hidden first, so a colour that a previous set of rims offered does not stay on
  // show.
  if (switcher != nullptr) switcher->DisableAll();
  _activeProperties.clear();
  // The smallest of three limits: a disk with 2 materials and 3 configured entries gives 2
  // colours.
  const int count = std::min({disk->MaterialsCount(), static_cast<int>(_properties.size()), 3});
  for (int i = 0; i < count; ++i) {
    const RimsPropertiesByColorType& entry = _properties[static_cast<std::size_t>(i)];
    _activeProperties[entry.colorType] = std::make_unique<RimsProperties>(entry, *bag, this);
    // The same index picks the property entry and the toggle, so _availableColors has to list the
    // colour types in the order of _properties. Otherwise a visible toggle would select a type
    // with no entry.
    if (switcher != nullptr) switcher->SetEnabled(_availableColors[i], true);
  }
  InitSlider(_metallicSlider, 0.0F, _metallicSliderInfo);
  InitSlider(_smoothnessSlider, 0.0F, _smoothnessSliderInfo);
  // Set directly, and the controls are filled by ShowCurrent, because the switcher is not
  // subscribed yet. The sliders start at 0 above just to receive their info.
  _currentColorType = ColorType::DiskColor;
  ShowCurrent();
  OpenSlider(_metallicSlider, true);
  OpenSlider(_smoothnessSlider, true);
  if (switcher != nullptr) {
    switcher->Open();
    switcher->SetActvie(ColorType::DiskColor);
    // Subscribed after SetActvie, so choosing the starting colour is not reported back as a
    // switch.
    _switched = switcher->OnColorChanged.Subscribe([this](ColorType type) {
      // Drops repeated reports of the same type, which would only refill the controls, and any
      // report that arrives while the view is not active.
      if (type == _currentColorType || !IsActive) return;
      _currentColorType = type;
      ShowCurrent();
    });
  }
  ShowPicker(true);
  ListenToPicker([this](const engine::Color& color) {
    // Looked up at each event instead of captured, so one handler follows the switcher and writes
    // to whichever colour is selected at that moment.
    if (RimsProperties* current = Current(); current != nullptr && current->colorProperty)
      current->colorProperty->SetCurrentValue(color);
    UpdatePrice();
  });
  _metallicChanged = ListenToSlider(_metallicSlider, [this](float value) {
    if (RimsProperties* current = Current(); current != nullptr && current->metallicProperty)
      current->metallicProperty->SetCurrentValue(value);
    UpdatePrice();
  });
  _smoothnessChanged = ListenToSlider(_smoothnessSlider, [this](float value) {
    if (RimsProperties* current = Current(); current != nullptr && current->smoothnessProperty)
      current->smoothnessProperty->SetCurrentValue(value);
    UpdatePrice();
  });
}

// Adds up each colour type of the rims, not just the one on show, since edits to the others are
// kept when the player switches. Two repainted colours and one metallic change cost twice
// _changePrice plus the metallic price.
void RimsPaintCategoryView::UpdatePrice() {
  int total = 0;
  for (const auto& [type, properties] : _activeProperties) {
    if (!properties) continue;
    if (Modified(properties->colorProperty)) total += _changePrice;
    if (Modified(properties->metallicProperty)) total += _metallicSliderInfo.changePrice;
    if (Modified(properties->smoothnessProperty)) total += _smoothnessSliderInfo.changePrice;
  }
  ChangePrice(total);
}

void RimsPaintCategoryView::OnSave() {
  const std::string key = CarKey();
  for (const auto& [type, properties] : _activeProperties)
    if (properties) properties->Save(key);
}

void RimsPaintCategoryView::OnRevert() {
  // Reverts each colour, then refreshes the controls for the selected one; the others are shown
  // from their properties when they are selected.
  for (const auto& [type, properties] : _activeProperties)
    if (properties) properties->Revert();
  const RimsProperties* current = Current();
  if (current == nullptr) return;
  if (current->colorProperty) ShowColor(current->colorProperty->DefaultValue);
  if (SliderPanel* slider = _metallicSlider.Get(); slider != nullptr && current->metallicProperty)
    slider->SetValueWithoutNotify(current->metallicProperty->DefaultValue);
  if (SliderPanel* slider = _smoothnessSlider.Get(); slider != nullptr && current->smoothnessProperty)
    slider->SetValueWithoutNotify(current->smoothnessProperty->DefaultValue);
}

void RimsPaintCategoryView::OnDeactivated() {
  // With the map emptied first, an event raised while the switcher and the panels close finds no
  // current colour and writes nothing.
  for (const auto& [type, properties] : _activeProperties)
    if (properties) properties->Dispose();
  _activeProperties.clear();
  if (ColorsSwitcher* switcher = _colorSwitcher.Get()) switcher->Close();
  ShowPicker(false);
  _switched.Reset();
  StopListeningToPicker();
  _metallicChanged.Reset();
  _smoothnessChanged.Reset();
  OpenSlider(_metallicSlider, false);
  OpenSlider(_smoothnessSlider, false);
  _currentColorType = ColorType::None;
}

// ---- rims ----

void RimsCategoryView::OnActivated() {
  tarn::CarTuning* tuning = CarTuning();
  const TuningDataCategoryInfo* entry = nullptr;
  // A car without a wheel category gets no strip, no slider and no wrappers.
  if (tuning == nullptr || !tuning->tuningData.TryGetTuningCategory(TuningType::wheel, entry)) return;
  tarn::PropertyBag* bag = tuning->PropertyBag();
  Make(_rimsProperty, bag, _rimsPropertyDefinition, this);
  Make(_diameterProperty, bag, _diamaterPropertyDefinition, this);
  if (SwitchButtonsPanel* strip = _partsToggle.Get()) {
    strip->Initialize(TuningType::wheel, *entry);
    strip->Open();
    _selected = strip->OnSelect.Subscribe([this](const Point* point) {
      if (point == nullptr) return;
      if (_rimsProperty) {
        // The choice goes into the property at once. A wheel that is already available costs
        // nothing and is saved straight away, while a locked one stays an unsaved edit until
        // OnSave.
        _rimsProperty->SetCurrentValue(point->ID());
        if (point->IsAvailalbe()) _rimsProperty->Save(CarKey());
      }
      UpdatePrice();
    });
  }
  // The diameter is stored as a whole step but the slider works in floats, so it is converted here
  // and cut back in the handler.
  InitSlider(_diameterSlider,
             _diameterProperty ? static_cast<float>(_diameterProperty->CurrentValue()) : 0.0F,
             _diametrSliderInfo);
  OpenSlider(_diameterSlider, true);
  _diameterChanged = ListenToSlider(_diameterSlider, [this](float value) {
    // Truncated towards zero: 3.9 is step 3.
    if (_diameterProperty) _diameterProperty->SetCurrentValue(static_cast<std::int32_t>(value));
    UpdatePrice();
  });
}

// Starts from the diameter charge and adds the selected wheel. With no selection or no
// TuningManager the diameter charge stands alone.
void RimsCategoryView::UpdatePrice() {
  int total = Modified(_diameterProperty) ? _diametrSliderInfo.changePrice : 0;
  const SwitchButtonsPanel* strip = _partsToggle.Get();
  const Point* point = strip != nullptr ? strip->SelectedPoint : nullptr;
  if (point != nullptr && TuningManager) {
    // A locked wheel unlocked through TLE or Career has no price here, and the total becomes 0
    // with the diameter included. With a diameter charge of 50 and a wheel at 200, the total is
    // 250 for an ordinary wheel and 0 for such a one.
    const bool earned =
        !point->IsAvailalbe() && point->Info != nullptr &&
        (point->Info->UnlockType() == UnlockType::TLE || point->Info->UnlockType() == UnlockType::Career);
    const int price = ElementPrice(*TuningManager, *point);
    total = earned ? 0 : total + price;
  }
  ChangePrice(total);
}

void RimsCategoryView::OnSave() {
  const std::string key = CarKey();
  if (_diameterProperty) _diameterProperty->Save(key);
  if (_rimsProperty) _rimsProperty->Save(key);
  // Saving the property stores which wheel is fitted; this also records the selected wheel as
  // bought for the car.
  if (const SwitchButtonsPanel* strip = _partsToggle.Get();
      strip != nullptr && strip->SelectedPoint != nullptr)
    CarTuningsHelper::SetBoughtPart(key, TuningType::wheel, strip->SelectedPoint->ID());
}

void RimsCategoryView::OnRevert() {
  if (_diameterProperty) _diameterProperty->Revert();
  if (_rimsProperty) _rimsProperty->Revert();
}

void RimsCategoryView::OnDeactivated() {
  // The wrappers go first. A selection or slider event raised while the panels close then finds
  // them empty and stores nothing.
  RevertAndDispose(_rimsProperty);
  RevertAndDispose(_diameterProperty);
  if (SwitchButtonsPanel* strip = _partsToggle.Get()) strip->Close();
  _selected.Reset();
  OpenSlider(_diameterSlider, false);
  _diameterChanged.Reset();
}

// ---- neon ----

void NeonCategoryView::OnActivated() {
  tarn::CarTuning* tuning = CarTuning();
  if (tuning == nullptr) return;
  TuningPartSlot* slot = nullptr;
  // Copied to a local so that the search below can capture the type by value. The slot found is
  // used just as proof that the car has a place for this kit.
  const TuningType type = _neonTuningType;
  const TuningDataCategoryInfo* entry = nullptr;
  tarn::PropertyBag* bag = tuning->PropertyBag();
  if (!tuning->TryGetTuning<TuningPartSlot>(slot, [type](TuningPartSlot& s) { return s.Type() == type; }) ||
      !tuning->tuningData.TryGetTuningCategory(type, entry) || bag == nullptr)
    return;
  Make(_neonProperty, bag, _neonPropertyDefinition, this);
  Make(_colorProperty, bag, _colorPropertyDefinition, this);
  // Kit and colour are offered together or not at all. If one is missing the other is dropped too,
  // so no half-filled state is left for later calls.
  if (!_neonProperty || !_colorProperty) {
    RevertAndDispose(_neonProperty);
    RevertAndDispose(_colorProperty);
    return;
  }
  if (SwitchButtonsPanel* strip = _partsToggle.Get()) {
    strip->Initialize(type, *entry);
    strip->Open();
    _selected = strip->OnSelect.Subscribe([this](const Point* point) {
      if (point == nullptr || !_neonProperty) return;
      _neonProperty->SetCurrentValue(point->ID());
      // An available kit is saved on selection; a locked one waits for OnSave.
      if (point->IsAvailalbe()) _neonProperty->Save(CarKey());
      UpdatePrice();
    });
  }
  // Shown before the handler is attached, and not null here because of the check above.
  ShowColor(_colorProperty->CurrentValue());
  ListenToPicker([this](const engine::Color& color) {
    if (_colorProperty) _colorProperty->SetCurrentValue(color);
    UpdatePrice();
  });
  ShowPicker(true);
}

void NeonCategoryView::UpdatePrice() {
  // An available kit, or none selected, counts as 0. A locked kit at 500 with a changed colour at
  // 100 comes to 600, and the colour alone to 100.
  const SwitchButtonsPanel* strip = _partsToggle.Get();
  const Point* point = strip != nullptr ? strip->SelectedPoint : nullptr;
  // Whatever its unlock type, a locked kit is sold here.
  int total = point != nullptr && !point->IsAvailalbe() && point->Info != nullptr ? point->Info->Price() : 0;
  if (Modified(_colorProperty)) total += _colorChangePrice;
  ChangePrice(total);
}

void NeonCategoryView::OnSave() {
  const std::string key = CarKey();
  if (_neonProperty) _neonProperty->Save(key);
  if (_colorProperty) _colorProperty->Save(key);
  // The kit is recorded as bought under _neonTuningType, the same type the strip was filled with,
  // so the id is looked up in the right category.
  if (const SwitchButtonsPanel* strip = _partsToggle.Get();
      strip != nullptr && strip->SelectedPoint != nullptr)
    CarTuningsHelper::SetBoughtPart(key, _neonTuningType, strip->SelectedPoint->ID());
}

void NeonCategoryView::OnRevert() {
  if (_neonProperty) _neonProperty->Revert();
  if (_colorProperty) _colorProperty->Revert();
}

void NeonCategoryView::OnDeactivated() {
  // Both sources of events are cut before the wrappers they write to are disposed. After an
  // activation that returned early, these steps find nothing to release.
  _selected.Reset();
  StopListeningToPicker();
  RevertAndDispose(_neonProperty);
  RevertAndDispose(_colorProperty);
  if (SwitchButtonsPanel* strip = _partsToggle.Get()) strip->Close();
  ShowPicker(false);
}

}  // namespace tarn::TuningUI
