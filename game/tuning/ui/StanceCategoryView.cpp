/*
 * Edits the stance values of two axles through one shared set of five sliders. Activation makes a
 * working copy per axle and binds the front one; a slider move writes into the bound copy and
 * prices the whole view again. Switching axles only moves the slider subscriptions from one copy
 * to the other, so unsaved edits of both survive, and price, save and revert walk both. On
 * closing, each copy is unbound before it is disposed and destroyed, because the subscriptions
 * hold raw pointers into it.
 */
#include "game/tuning/ui/StanceCategoryView.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/CarStanceTuning.h"

namespace tarn::TuningUI {

namespace {

constexpr engine::Color kBlack{0.0F, 0.0F, 0.0F, 1.0F};

void PlayOneShot(const engine::AudioClipPtr& clip) {
  engine::Camera* camera = engine::Camera::main();
  if (!clip || camera == nullptr) return;
  Tarn_CreateAudioSource::NewAudioSource(camera->gameObject(), clip->name, 0.0F, 0.0F, 1.0F, clip, false,
                                         true, true);
}

}  // namespace

// ---- the axle switch ----

void AxlePanel::OnOpened() {
  if (AxleParths.empty()) return;
  // Set without notifying, so these changes don't run ChangeActiveToogle and its click sound; the
  // buttons are repainted by hand below.
  if (engine::ui::Toggle* first = AxleParths.front().toggle.Get()) first->SetIsOnWithoutNotify(true);
  for (std::size_t i = 1; i < AxleParths.size(); ++i)
    if (engine::ui::Toggle* other = AxleParths[i].toggle.Get()) other->SetIsOnWithoutNotify(false);
  UpdateButtonsState();
  // UpdateButtonsState has already raised this if the first toggle exists; raising it again covers
  // a first entry with no toggle wired. The view's ChangeAxle drops the repeat.
  OnAxleChanged.Invoke(AxleParths.front().Axle);
}

// The lit axle gets a white background with black text and icon, the others the default background
// with white ones. A part without a toggle counts as off.
void AxlePanel::UpdateButtonsState() {
  for (const AxleParth& part : AxleParths) {
    const engine::ui::Toggle* toggle = part.toggle.Get();
    const bool on = toggle != nullptr && toggle->isOn();
    if (engine::ui::Image* background = part.image.Get())
      background->SetColor(on ? engine::Color::white() : defaultColor);
    if (engine::ui::RichText* text = part.textMeshPro.Get())
      text->SetColor(on ? kBlack : engine::Color::white());
    if (engine::ui::Image* icon = part.Icon.Get()) icon->SetColor(on ? kBlack : engine::Color::white());
    if (on) OnAxleChanged.Invoke(part.Axle);
  }
}

void AxlePanel::ChangeActiveToogle(bool /*value*/) {
  PlayOneShot(sound);
  UpdateButtonsState();
}

// ---- one axle's working copy ----

std::unique_ptr<StanceCategoryView::AxleProperties> StanceCategoryView::AxleProperties::CopyAndIntialize(
    StanceCategoryView& controller) const {
  auto copy = std::make_unique<AxleProperties>();
  copy->_controller = &controller;
  // Of the five definitions only this one is copied, because Activate needs its ID to look up the
  // stock scale. The others have done their work once the properties are wrapped here.
  copy->_scalePropertyDefinition = _scalePropertyDefinition;
  tarn::CarTuning* tuning = controller.CarTuning();
  tarn::PropertyBag* bag = tuning != nullptr ? tuning->PropertyBag() : nullptr;
  const auto wrap = [&](const PropertyDefinitionPtr& definition, Editable& target) {
    // Without a bag or a definition the property stays empty, and the later steps skip it, so its
    // slider is not bound.
    if (bag != nullptr && definition)
      target.emplace(bag->GetProperty<float>(*definition, &controller), &controller);
  };
  wrap(_suspensionPropertyDefinition, copy->_suspensionProperty);
  wrap(_camberPropertyDefinition, copy->_camberProperty);
  wrap(_exitPropertyDefinition, copy->_exitProperty);
  wrap(_widthPropertyDefinition, copy->_widthProperty);
  wrap(_scalePropertyDefinition, copy->_scaleProperty);
  return copy;
}

void StanceCategoryView::AxleProperties::Activate() {
  if (_isActive || _controller == nullptr) return;
  _isActive = true;
  StanceCategoryView& view = *_controller;
  const auto bind = [this](SliderPanel* slider, Editable& property, const SliderTuningInfo& info,
                           bool negated) {
    if (slider == nullptr || !property) return;
    // The exit slider shows the opposite sign of what is stored: a stored -0.05 shows as 0.05, and
    // one step of 0.01 up to 0.06 stores -0.06.
    const float shown = negated ? -property->CurrentValue() : property->CurrentValue();
    // A value outside the range is shown clamped, but the property keeps its own value until the
    // slider is moved.
    slider->Initialize(shown, info);
    // The pointer stays good because the optional is not refilled after the copy is made, and
    // Deactivate drops the subscriptions before the copy goes.
    EditableProperty<float>* target = &*property;
    _sliders.push_back(slider->OnValueChanged.Subscribe([this, target, negated](SliderPanel*, float value) {
      target->SetCurrentValue(negated ? -value : value);
      if (_controller != nullptr) _controller->UpdatePrice();
    }));
  };
  bind(view._suspensionSlider.Get(), _suspensionProperty, view._suspensionSliderInfo, false);
  bind(view._camberSlider.Get(), _camberProperty, view._camberSliderInfo, false);
  bind(view._exitSlider.Get(), _exitProperty, view._exitSliderInfo, true);
  bind(view._widthSlider.Get(), _widthProperty, view._widthSliderInfo, false);
  const tarn::CarTuning* tuning = view.CarTuning();
  const float stock = CarStanceTuning::GetStockWheelScale(
      tuning != nullptr ? &tuning->tuningData : nullptr,
      _scalePropertyDefinition ? _scalePropertyDefinition->ID() : std::string_view());
  // Centred on the stock wheel with one step each way: a stock scale of 1.0 gives 0.9, 1.0 and
  // 1.1. Only the price comes from the view's scale info.
  const SliderTuningInfo scaleInfo{stock - 0.1F, stock + 0.1F, 0.1F, view._scaleSliderInfo.changePrice};
  bind(view._scaleSlider.Get(), _scaleProperty, scaleInfo, false);
}

void StanceCategoryView::AxleProperties::Deactivate() {
  _sliders.clear();
  _isActive = false;
}

int StanceCategoryView::AxleProperties::GetTotalChangesPrice() const {
  if (_controller == nullptr) return 0;
  const StanceCategoryView& view = *_controller;
  int total = 0;
  const auto add = [&total](const Editable& property, const SliderTuningInfo& info) {
    // A flat fee per changed property, however far it moved: at the default price, camber taken
    // from 0 to 5 costs the same 1000 as from 0 to 1.
    if (property && property->IsModified()) total += info.changePrice;
  };
  add(_suspensionProperty, view._suspensionSliderInfo);
  add(_camberProperty, view._camberSliderInfo);
  add(_exitProperty, view._exitSliderInfo);
  add(_widthProperty, view._widthSliderInfo);
  add(_scaleProperty, view._scaleSliderInfo);
  return total;
}

void StanceCategoryView::AxleProperties::Save() {
  if (_controller == nullptr) return;
  const std::string carKey = _controller->CarKey();
  for (Editable* property :
       {&_suspensionProperty, &_camberProperty, &_exitProperty, &_widthProperty, &_scaleProperty})
    if (*property) (*property)->Save(carKey);
}

void StanceCategoryView::AxleProperties::Revert() {
  for (Editable* property :
       {&_suspensionProperty, &_camberProperty, &_exitProperty, &_widthProperty, &_scaleProperty})
    if (*property) (*property)->Revert();
  // The sliders are shared, so an axle that isn't on show resets its values but must not touch
  // them.
  if (_controller == nullptr || !_isActive) return;
  const StanceCategoryView& view = *_controller;
  const auto show = [](SliderPanel* slider, const Editable& property, bool negated) {
    if (slider != nullptr && property)
      slider->SetValueWithoutNotify(negated ? -property->DefaultValue : property->DefaultValue);
  };
  show(view._suspensionSlider.Get(), _suspensionProperty, false);
  show(view._camberSlider.Get(), _camberProperty, false);
  show(view._exitSlider.Get(), _exitProperty, true);
  show(view._widthSlider.Get(), _widthProperty, false);
  show(view._scaleSlider.Get(), _scaleProperty, false);
}

void StanceCategoryView::AxleProperties::Dispose() {
  for (Editable* property :
       {&_suspensionProperty, &_camberProperty, &_exitProperty, &_widthProperty, &_scaleProperty})
    if (*property) (*property)->Dispose();
  _controller = nullptr;
}

// ---- the view ----

std::vector<SliderPanel*> StanceCategoryView::Sliders() const {
  return {_suspensionSlider.Get(), _camberSlider.Get(), _exitSlider.Get(), _widthSlider.Get(),
          _scaleSlider.Get()};
}

void StanceCategoryView::OnActivated() {
  _activeProperties[Axle::Front] = _frontProperties.CopyAndIntialize(*this);
  _activeProperties[Axle::Back] = _rearProperties.CopyAndIntialize(*this);
  if (AxlePanel* axles = _axlePanel.Get()) {
    axles->Open();
    // Subscribed after Open, so an axle raised during opening is not heard here; the call at the
    // end selects the front one regardless.
    _axleChanged = axles->OnAxleChanged.Subscribe([this](Axle axle) { OnAxleSelected(axle); });
  }
  for (SliderPanel* slider : Sliders())
    if (slider != nullptr) slider->Open();
  ChangeAxle(Axle::Front);
}

void StanceCategoryView::ChangeAxle(Axle axle) {
  if (axle == _currentAxle) return;
  // On the first call the current axle is None, which has no entry, so nothing is unbound.
  // Otherwise the old axle has to let go of the shared sliders, or one move would write to both.
  if (auto current = _activeProperties.find(_currentAxle);
      current != _activeProperties.end() && current->second)
    current->second->Deactivate();
  _currentAxle = axle;
  if (auto next = _activeProperties.find(axle); next != _activeProperties.end() && next->second)
    next->second->Activate();
}

// Adds both axles, not just the visible one: front suspension and rear camber changed at 1000 each
// give 2000.
void StanceCategoryView::UpdatePrice() {
  int total = 0;
  for (Axle axle : {Axle::Front, Axle::Back})
    if (auto found = _activeProperties.find(axle); found != _activeProperties.end() && found->second)
      total += found->second->GetTotalChangesPrice();
  ChangePrice(total);
}

void StanceCategoryView::OnSave() {
  for (Axle axle : {Axle::Front, Axle::Back})
    if (auto found = _activeProperties.find(axle); found != _activeProperties.end() && found->second)
      found->second->Save();
}

void StanceCategoryView::OnRevert() {
  for (Axle axle : {Axle::Front, Axle::Back})
    if (auto found = _activeProperties.find(axle); found != _activeProperties.end() && found->second)
      found->second->Revert();
}

void StanceCategoryView::OnDeactivated() {
  for (auto& [axle, properties] : _activeProperties) {
    if (!properties) continue;
    properties->Deactivate();
    properties->Dispose();
  }
  _activeProperties.clear();
  if (AxlePanel* axles = _axlePanel.Get()) axles->Close();
  _axleChanged.Reset();
  for (SliderPanel* slider : Sliders())
    if (slider != nullptr) slider->Close();
  // Back to None, so that ChangeAxle(Axle::Front) in the next activation isn't taken for a repeat
  // and does bind the sliders.
  _currentAxle = Axle::None;
}

}  // namespace tarn::TuningUI
