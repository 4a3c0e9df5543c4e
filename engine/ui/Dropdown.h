#pragma once

#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/PersistentEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace tarn::engine::ui {

// A choice among options. Its caption shows the chosen option; opening it shows the
// list (headless: the list is state, and SelectOption stands for tapping an item).
class DropdownBase : public Selectable,
                     public IPointerClickHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
 public:
  struct OptionData {
    std::string text;
    SpritePtr image;
  };

  PersistentEvent<int> onValueChanged;

  const std::vector<OptionData>& options() const { return options_; }
  void SetOptions(std::vector<OptionData> options);
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& options);
  void ClearOptions();

  int value() const { return value_; }
  // Clamped to the options; raises onValueChanged when it changes.
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }
  // Shows the chosen option in the caption.
  void RefreshShownValue();

  TextGraphic* captionText() const { return captionText_.Get(); }
  void SetCaptionText(TextGraphic* text);
  Image* captionImage() const { return captionImage_.Get(); }
  void SetCaptionImage(Image* image);
  RectTransform* templateRect() const { return template_.Get(); }
  void SetTemplate(RectTransform* rect) { template_ = rect; }

  void Show();
  void Hide();
  bool IsExpanded() const { return expanded_; }
  // Picks an option from the open list, as a tap on its item does.
  void SelectOption(int index);

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void OnCancel(BaseEventData& eventData) override { Hide(); }
  void OnDisable() override;

 private:
  void Set(int value, bool sendCallback);
  std::vector<OptionData> options_;
  int value_ = 0;
  Ref<TextGraphic> captionText_;
  Ref<Image> captionImage_;
  Ref<RectTransform> template_;
  bool expanded_ = false;
};

// The engine's drop-down.
class Dropdown : public DropdownBase {};
// The text package's drop-down.
class TextDropdown : public DropdownBase {};

}  // namespace tarn::engine::ui
