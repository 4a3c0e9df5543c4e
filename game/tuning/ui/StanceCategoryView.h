/*
 * Declares the stance editor: a panel that reports which axle is lit, and a view that edits that
 * axle on shared sliders. _frontProperties and _rearProperties act as templates holding the
 * definitions; on activation each makes a working copy in _activeProperties, and the copies carry
 * the edits. The view keeps them until deactivation and passes save, revert and pricing on to
 * them.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "game/tuning/properties/PropertyDefinition.h"
#include "game/tuning/ui/EditableProperty.h"
#include "game/tuning/ui/SliderPanel.h"
#include "game/tuning/ui/TuningCategoryView.h"
#include "game/tuning/ui/TuningPanel.h"

namespace tarn::engine::ui {
class Image;
class RichText;
class Toggle;
}  // namespace tarn::engine::ui

namespace tarn::TuningUI {

enum class Axle : std::int32_t { None = 0, Front = 1, Back = 2 };

struct AxleParth {
  TuningUI::Axle Axle = Axle::None;
  engine::Ref<engine::ui::Toggle> toggle;
  engine::Ref<engine::ui::Image> Icon;
  engine::Ref<engine::ui::Image> image;
  engine::Ref<engine::ui::RichText> textMeshPro;
};

// The front and rear axle switch of the stance view.
class AxlePanel : public TuningPanel {
 public:
  engine::Event<Axle> OnAxleChanged;
  // The first entry is the one lit on opening, and the view starts on Axle::Front, so the front
  // axle has to come first.
  std::vector<AxleParth> AxleParths;
  engine::Color defaultColor{0.2F, 0.2F, 0.25F, 1.0F};
  engine::AudioClipPtr sound;

  void OnOpened() override;
  void UpdateButtonsState();
  // The axle toggles call it when their value changes.
  void ChangeActiveToogle(bool value);
};

// Suspension, camber, offset, width and wheel scale of both axles on one set of
// sliders; the offset slider shows the negated offset.
class StanceCategoryView : public TuningCategoryView {
 public:
  class AxleProperties {
   public:
    PropertyDefinitionPtr _suspensionPropertyDefinition, _camberPropertyDefinition, _exitPropertyDefinition,
        _widthPropertyDefinition, _scalePropertyDefinition;

    std::unique_ptr<AxleProperties> CopyAndIntialize(StanceCategoryView& controller) const;
    void Activate();
    void Deactivate();
    int GetTotalChangesPrice() const;
    void Save();
    void Revert();
    void Dispose();

   private:
    using Editable = std::optional<EditableProperty<float>>;
    Editable _suspensionProperty, _camberProperty, _exitProperty, _widthProperty, _scaleProperty;
    // Not owned. Null in the templates and after Dispose, which makes Activate,
    // GetTotalChangesPrice and Save do nothing.
    StanceCategoryView* _controller = nullptr;
    bool _isActive = false;
    std::vector<engine::Subscription> _sliders;
  };

  engine::Ref<AxlePanel> _axlePanel;
  AxleProperties _frontProperties, _rearProperties;
  engine::Ref<SliderPanel> _suspensionSlider, _camberSlider, _exitSlider, _widthSlider, _scaleSlider;
  SliderTuningInfo _suspensionSliderInfo{0.0F, 0.2F, 0.02F, 1000};
  SliderTuningInfo _camberSliderInfo{-10.0F, 10.0F, 1.0F, 1000};
  // The range applies to the shown, negated value; being symmetrical, it allows the same span for
  // the stored one.
  SliderTuningInfo _exitSliderInfo{-0.1F, 0.1F, 0.01F, 1000};
  SliderTuningInfo _widthSliderInfo{0.8F, 1.3F, 0.05F, 1000};
  SliderTuningInfo _scaleSliderInfo{0.9F, 1.1F, 0.1F, 1000};
  // Reset to None on deactivation; ChangeAxle compares against it to skip repeats.
  Axle _currentAxle = Axle::None;
  std::map<Axle, std::unique_ptr<AxleProperties>> _activeProperties;

  void ChangeAxle(Axle axle);
  void OnAxleSelected(Axle axle) { ChangeAxle(axle); }
  void UpdatePrice();

 protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnSave() override;
  void OnRevert() override;

 private:
  std::vector<SliderPanel*> Sliders() const;
  engine::Subscription _axleChanged;
};

}  // namespace tarn::TuningUI
