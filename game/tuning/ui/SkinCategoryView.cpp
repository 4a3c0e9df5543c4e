/*
 * Runs the skin category: the player picks a skin, then edits the features, colours, metallic and
 * smoothness values which that skin overrides. OnActivated binds the skin selection and builds the
 * controls, and OnPartSelected rebuilds them whenever another skin is chosen. Bound properties
 * live in maps keyed by toggle or colour type, and handlers look their entry up at the moment of a
 * change, so the maps can be rebuilt beneath them. _currentColorType links the picker and both
 * sliders to one colour. Colours must be built before sliders, because the sliders show the values
 * of the current colour.
 */
#include "game/tuning/ui/SkinCategoryView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Toggle.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/Skin.h"
#include "game/tuning/ui/BaseTuningPartCategoryView.h"
#include "game/tuning/ui/SwitchButtonsPanel.h"
#include "game/tuning/ui/TuningManager.h"
#include "game/ui/widgets/HSVColorView.h"

namespace tarn::TuningUI {

namespace {

// Undoes pending edits before letting go of the properties. Revert has to come before Dispose and
// clear, since afterwards nothing is left through which to restore the values. The template serves
// maps of bool, colour and float properties alike.
template <class Map>
void ClearProperties(Map& map) {
  for (auto& [key, property] : map) {
    if (!property) continue;
    property->Revert();
    property->Dispose();
  }
  map.clear();
}

// Unlike ClearProperties, keeps the entries bound, so editing can go on after a revert.
template <class Map>
void RevertProperties(Map& map) {
  for (auto& [key, property] : map)
    if (property) property->Revert();
}

template <class Map>
void SaveProperties(std::string_view carID, Map& map) {
  for (auto& [key, property] : map)
    if (property) property->Save(carID);
}

// Looks a property up in the bag and wraps it for editing. Returns null for a missing bag, an
// empty definition or a failed lookup, and callers treat that as a control the skin does not have.
template <PropertyValueKind T>
std::unique_ptr<EditableProperty<T>> Editable(tarn::PropertyBag* bag, const PropertyDefinitionPtr& definition,
                                              const engine::Object* requester) {
  TypedProperty<T>* property = nullptr;
  if (bag == nullptr || !definition || !bag->TryGetProperty<T>(definition.get(), property, requester) ||
      property == nullptr)
    return nullptr;
  return std::make_unique<EditableProperty<T>>(property, nullptr);
}

}  // namespace

// ---- the feature switch ----

void SkinPropertyToggle::Show(bool isOn) {
  gameObject()->SetActive(true);
  // Set without notifying, because enabling the object may already have attached the listener, and
  // showing the stored state must not pass for a click that gets saved.
  if (engine::ui::Toggle* toggle = _toggle.Get()) toggle->SetIsOnWithoutNotify(isOn);
}

void SkinPropertyToggle::Hide() { gameObject()->SetActive(false); }

// Attached on enable and removed on disable, so a toggle that is hidden and shown repeatedly does
// not gather duplicate listeners.
void SkinPropertyToggle::OnEnable() {
  if (engine::ui::Toggle* toggle = _toggle.Get())
    _listener = toggle->onValueChanged.AddListener([this](bool isOn) { OnValueChanged.Invoke(this, isOn); });
}

void SkinPropertyToggle::OnDisable() {
  if (engine::ui::Toggle* toggle = _toggle.Get()) toggle->onValueChanged.RemoveListener(_listener);
  _listener = 0;
}

// ---- the view ----

Skin* SkinCategoryView::CurrentSkin() const {
  tarn::CarTuning* tuning = CarTuning();
  CarSkinTuning* skins = nullptr;
  Skin* skin = nullptr;
  if (tuning == nullptr || !tuning->TryGetTuning<CarSkinTuning>(skins) || !skins->IsActive() ||
      !skins->TryGetCurrentSkin(skin))
    return nullptr;
  return skin;
}

// Asks the skin selected at this moment, so the answer changes with the selection and must be
// asked again after each change of skin.
bool SkinCategoryView::Offers(const PropertyDefinitionPtr& definition) const {
  const Skin* skin = CurrentSkin();
  return skin != nullptr && definition && skin->HasPropertyOverride(definition.get(), _availableStyles);
}

// Gathers the skin tuning, its category entry and the selection property first and returns if one
// is missing, so the view is never left half wired.
void SkinCategoryView::OnActivated() {
  tarn::CarTuning* tuning = CarTuning();
  CarSkinTuning* skins = nullptr;
  const TuningDataCategoryInfo* entry = nullptr;
  if (tuning == nullptr || !tuning->TryGetTuning<CarSkinTuning>(skins) ||
      !tuning->tuningData.TryGetTuningCategory(TuningType::skin, entry))
    return;
  tarn::PropertyBag* bag = tuning->PropertyBag();
  TypedProperty<std::int32_t>* selection = nullptr;
  if (bag == nullptr || !_skinPropertyDefinition ||
      !bag->TryGetProperty<std::int32_t>(_skinPropertyDefinition.get(), selection, this) ||
      selection == nullptr)
    return;
  _skinProperty.emplace(selection, this);
  BuildFeatures();
  BuildColors();
  BuildSliders();
  if (SwitchButtonsPanel* strip = _partsToggle.Get()) {
    strip->Initialize(TuningType::skin, *entry);
    strip->Open();
    // Subscribed after Initialize and Open, so a selection raised while the strip sets itself up
    // does not run OnPartSelected and rebuild the controls just built.
    _selected = strip->OnSelect.Subscribe([this](const Point* point) { OnPartSelected(point); });
  }
}

// Shows the toggles whose property the current skin overrides and hides the rest. Old
// subscriptions and properties go first, so calling it again for another skin does not stack
// handlers.
void SkinCategoryView::BuildFeatures() {
  _featureChanged.clear();
  ClearProperties(_activeFeatureProperties);
  const bool hasSkin = CurrentSkin() != nullptr;
  tarn::CarTuning* tuning = CarTuning();
  tarn::PropertyBag* bag = tuning != nullptr ? tuning->PropertyBag() : nullptr;
  for (const engine::Ref<SkinPropertyToggle>& ref : _featureToggles) {
    SkinPropertyToggle* toggle = ref.Get();
    if (toggle == nullptr) continue;
    std::unique_ptr<EditableProperty<bool>> property =
        hasSkin && Offers(toggle->TargetProperty()) ? Editable<bool>(bag, toggle->TargetProperty(), this)
                                                    : nullptr;
    if (!property) {
      toggle->Hide();
      continue;
    }
    // Reads the value before the next line moves the property into the map; after the move the
    // local pointer is null.
    toggle->Show(property->CurrentValue());
    _activeFeatureProperties[toggle] = std::move(property);
    // Feature switches are saved at once and add nothing to the price, unlike colours and sliders,
    // which wait for OnSave. The lookup by toggle guards against an entry that has since been
    // cleared.
    _featureChanged.push_back(
        toggle->OnValueChanged.Subscribe([this](SkinPropertyToggle* changed, bool isOn) {
          const auto found = _activeFeatureProperties.find(changed);
          if (found == _activeFeatureProperties.end() || !found->second) return;
          found->second->SetCurrentValue(isOn);
          found->second->Save(CarKey());
        }));
  }
}

// Binds the colours that the skin overrides and enables their slots in the switcher. With no skin,
// or no colour bound, the whole colour part is switched off.
void SkinCategoryView::BuildColors() {
  ClearProperties(_activeColorProperties);
  if (ColorsSwitcher* switcher = _colorSwitcher.Get()) switcher->DisableAll();
  if (CurrentSkin() == nullptr) {
    ColorsOff();
    return;
  }
  tarn::CarTuning* tuning = CarTuning();
  tarn::PropertyBag* bag = tuning != nullptr ? tuning->PropertyBag() : nullptr;
  for (const PropertyByColorType& entry : _colorProperties) {
    if (!Offers(entry.propertyDefinition)) continue;
    std::unique_ptr<EditableProperty<engine::Color>> property =
        Editable<engine::Color>(bag, entry.propertyDefinition, this);
    if (!property) continue;
    _activeColorProperties[entry.colorType] = std::move(property);
    if (ColorsSwitcher* switcher = _colorSwitcher.Get()) switcher->SetEnabled(entry.colorType, true);
  }
  if (_activeColorProperties.empty()) {
    ColorsOff();
  } else {
    ColorsOn();
  }
}

void SkinCategoryView::ColorsOn() {
  // Selecting first sets _currentColorType, so if SetActvie below raises the event while a
  // subscription from an earlier build is still held, the handler sees the same type and ignores
  // it.
  SelectColor(ColorType::BodyColor_1);
  if (ColorsSwitcher* switcher = _colorSwitcher.Get()) {
    switcher->Open();
    switcher->SetActvie(ColorType::BodyColor_1);
    _switched = switcher->OnColorChanged.Subscribe([this](ColorType type) {
      if (type != _currentColorType && IsActive) SelectColor(type);
    });
  }
  ShowPicker(true);
  // One handler serves the colour slots: it finds the property through _currentColorType when the
  // colour changes, so switching slots needs no new listener.
  ListenToPicker([this](const engine::Color& color) {
    const auto found = _activeColorProperties.find(_currentColorType);
    if (found != _activeColorProperties.end() && found->second) found->second->SetCurrentValue(color);
    UpdatePrice();
  });
}

void SkinCategoryView::ColorsOff() {
  // ShowSliders searches by this type, so clearing it keeps the sliders from showing values of a
  // colour chosen earlier.
  _currentColorType = ColorType::None;
  if (ColorsSwitcher* switcher = _colorSwitcher.Get()) switcher->Close();
  ShowPicker(false);
  _switched.Reset();
  StopListeningToPicker();
}

// Makes a colour current and loads its values into the controls. While the view is being built the
// slider maps are still empty, so ShowSliders closes the panels here and BuildSliders shows them
// again once the maps are filled.
void SkinCategoryView::SelectColor(ColorType type) {
  _currentColorType = type;
  const auto found = _activeColorProperties.find(type);
  if (found != _activeColorProperties.end() && found->second) ShowColor(found->second->CurrentValue());
  ShowSliders();
}

// Rebinds the metallic and smoothness properties for the current skin. Panels are closed and
// subscriptions dropped before the test for a skin, so leaving early still clears the earlier
// state.
void SkinCategoryView::BuildSliders() {
  ClearProperties(_activeMetallicProperties);
  ClearProperties(_activeSmoothnessProperties);
  for (const engine::Ref<SliderPanel>* slider : {&_metallicSlider, &_smoothnessSlider})
    if (SliderPanel* panel = slider->Get()) panel->Close();
  _metallicChanged.Reset();
  _smoothnessChanged.Reset();
  if (CurrentSkin() == nullptr) return;
  // Zero is a placeholder; ShowSliders puts in the stored value once the properties are bound.
  if (SliderPanel* panel = _metallicSlider.Get()) panel->Initialize(0.0F, _metallicSliderInfo);
  if (SliderPanel* panel = _smoothnessSlider.Get()) panel->Initialize(0.0F, _smoothnessSliderInfo);
  tarn::CarTuning* tuning = CarTuning();
  tarn::PropertyBag* bag = tuning != nullptr ? tuning->PropertyBag() : nullptr;
  for (const PropertyByColorType& entry : _metallicProperties)
    if (Offers(entry.propertyDefinition))
      if (auto property = Editable<float>(bag, entry.propertyDefinition, this))
        _activeMetallicProperties[entry.colorType] = std::move(property);
  for (const PropertyByColorType& entry : _smoothnessProperties)
    if (Offers(entry.propertyDefinition))
      if (auto property = Editable<float>(bag, entry.propertyDefinition, this))
        _activeSmoothnessProperties[entry.colorType] = std::move(property);
  ShowSliders();
}

// Points both sliders at the current colour. A colour without such a property closes its panel and
// drops the subscription; for instance, one with metallic but no smoothness leaves just the
// metallic slider open.
void SkinCategoryView::ShowSliders() {
  const auto show = [this](const engine::Ref<SliderPanel>& slider, auto& map,
                           engine::Subscription& listener) {
    SliderPanel* panel = slider.Get();
    if (panel == nullptr) return;
    const auto found = map.find(_currentColorType);
    if (found == map.end() || !found->second) {
      panel->Close();
      listener.Reset();
      return;
    }
    // Loads the value without notifying, so that switching colours is not taken for an edit and
    // does not touch the price.
    panel->SetValueWithoutNotify(found->second->CurrentValue());
    panel->Open();
    // Points to a member map, so it stays valid after this function returns. The entry itself is
    // not captured, since rebuilding replaces it.
    auto* target = &map;
    listener = panel->OnValueChanged.Subscribe([this, target](SliderPanel*, float value) {
      const auto entry = target->find(_currentColorType);
      if (entry != target->end() && entry->second) entry->second->SetCurrentValue(value);
      UpdatePrice();
    });
  };
  show(_metallicSlider, _activeMetallicProperties, _metallicChanged);
  show(_smoothnessSlider, _activeSmoothnessProperties, _smoothnessChanged);
}

// Switches to another skin. Edits made on the previous one are reverted first, while that skin is
// still selected; the controls are then rebuilt, because Offers now answers for the new skin.
void SkinCategoryView::OnPartSelected(const Point* point) {
  if (point == nullptr || !_skinProperty) return;
  ClearProperties(_activeFeatureProperties);
  ClearProperties(_activeColorProperties);
  ClearProperties(_activeMetallicProperties);
  ClearProperties(_activeSmoothnessProperties);
  _skinProperty->SetCurrentValue(point->ID());
  // A skin that is already available is saved at once. Others are just previewed until OnSave.
  if (point->IsAvailalbe()) _skinProperty->Save(CarKey());
  // The property maps are empty here, so the price covers the skin alone, without colour or slider
  // edits from the previous one.
  UpdatePrice();
  BuildFeatures();
  BuildColors();
  BuildSliders();
}

// Adds a fixed price for each modified property, however far it was moved, to the price of the
// selected skin. With a colour price of 1000, two changed colours and a skin costing 3000 give
// 5000. Without a selected point or a TuningManager, just the edits are counted.
void SkinCategoryView::UpdatePrice() {
  int total = 0;
  for (const auto& [type, property] : _activeColorProperties)
    if (property && property->IsModified()) total += _colorChangePrice;
  for (const auto& [type, property] : _activeMetallicProperties)
    if (property && property->IsModified()) total += _metallicSliderInfo.changePrice;
  for (const auto& [type, property] : _activeSmoothnessProperties)
    if (property && property->IsModified()) total += _smoothnessSliderInfo.changePrice;
  const SwitchButtonsPanel* strip = _partsToggle.Get();
  const Point* point = strip != nullptr ? strip->SelectedPoint : nullptr;
  if (point != nullptr && TuningManager) {
    // An unavailable skin that is unlocked through an event or the career makes the total 0, edits
    // included, since it is earned there and not bought.
    const bool earned =
        !point->IsAvailalbe() && point->Info != nullptr &&
        (point->Info->UnlockType() == UnlockType::TLE || point->Info->UnlockType() == UnlockType::Career);
    const int price = ElementPrice(*TuningManager, *point);
    total = earned ? 0 : total + price;
  }
  ChangePrice(total);
}

// Writes the skin and its properties under one car key, then records the chosen skin as bought for
// that car.
void SkinCategoryView::OnSave() {
  const std::string key = CarKey();
  if (_skinProperty) _skinProperty->Save(key);
  SaveProperties(key, _activeColorProperties);
  SaveProperties(key, _activeSmoothnessProperties);
  SaveProperties(key, _activeMetallicProperties);
  SaveProperties(key, _activeFeatureProperties);
  if (_skinProperty) CarTuningsHelper::SetBoughtPart(key, TuningType::skin, _skinProperty->CurrentValue());
}

// Restores the values but leaves the properties bound and the subscriptions running, since the
// view stays open; OnDeactivated does the releasing.
void SkinCategoryView::OnRevert() {
  if (_skinProperty) _skinProperty->Revert();
  RevertProperties(_activeFeatureProperties);
  RevertProperties(_activeColorProperties);
  RevertProperties(_activeMetallicProperties);
  RevertProperties(_activeSmoothnessProperties);
}

// Drops the picker, slider and strip subscriptions before clearing properties and closing panels,
// so changes raised during the teardown do not reach those handlers.
void SkinCategoryView::OnDeactivated() {
  _switched.Reset();
  StopListeningToPicker();
  _metallicChanged.Reset();
  _smoothnessChanged.Reset();
  _selected.Reset();
  if (_skinProperty) _skinProperty->Dispose();
  _skinProperty.reset();
  ClearProperties(_activeColorProperties);
  ClearProperties(_activeMetallicProperties);
  ClearProperties(_activeSmoothnessProperties);
  ClearProperties(_activeFeatureProperties);
  if (ColorsSwitcher* switcher = _colorSwitcher.Get()) switcher->Close();
  ShowPicker(false);
  if (SwitchButtonsPanel* strip = _partsToggle.Get()) strip->Close();
  for (const engine::Ref<SliderPanel>* slider : {&_metallicSlider, &_smoothnessSlider})
    if (SliderPanel* panel = slider->Get()) panel->Close();
  // Dropped after the feature map is cleared; a toggle event arriving in between finds no entry,
  // and its handler returns without saving.
  _featureChanged.clear();
  for (const engine::Ref<SkinPropertyToggle>& ref : _featureToggles)
    if (SkinPropertyToggle* toggle = ref.Get()) toggle->Hide();
}

}  // namespace tarn::TuningUI
