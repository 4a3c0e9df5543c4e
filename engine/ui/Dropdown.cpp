/*
 * Holds a list of options and the index of the chosen one, and mirrors that choice in a caption
 * text and image. Changes to the options, value or caption targets end in RefreshShownValue.
 * Opening is just a flag here: Show sets it, and SelectOption accepts a choice only while it is
 * set, then closes.
 */
#include "engine/ui/Dropdown.h"

#include "engine/ui/EventData.h"

namespace tarn::engine::ui {

void DropdownBase::SetOptions(std::vector<OptionData> options) {
  options_ = std::move(options);
  RefreshShownValue();
}

void DropdownBase::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options_.push_back({t, nullptr});
  RefreshShownValue();
}

void DropdownBase::AddOptions(const std::vector<OptionData>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void DropdownBase::ClearOptions() {
  options_.clear();
  // The choice returns to the first index without raising onValueChanged.
  value_ = 0;
  RefreshShownValue();
}

void DropdownBase::Set(int value, bool sendCallback) {
  if (value == value_ || options_.empty()) return;
  // With three options, a request for 10 stores 2 and one for -1 stores 0.
  value_ = Clamp(value, 0, static_cast<int>(options_.size()) - 1);
  RefreshShownValue();
  if (sendCallback) onValueChanged.Invoke(value_);
}

void DropdownBase::RefreshShownValue() {
  // The index may lie outside the list, for instance when the list is empty; the caption is then
  // blank.
  const OptionData* shown = value_ >= 0 && value_ < static_cast<int>(options_.size())
                                ? &options_[static_cast<std::size_t>(value_)]
                                : nullptr;
  if (TextGraphic* caption = captionText_.Get())
    caption->SetText(shown != nullptr ? shown->text : std::string());
  if (Image* image = captionImage_.Get()) {
    image->SetSprite(shown != nullptr ? shown->image : nullptr);
    // An option without a sprite hides the caption image.
    image->SetEnabled(image->sprite() != nullptr);
  }
}

void DropdownBase::SetCaptionText(TextGraphic* text) {
  captionText_ = text;
  RefreshShownValue();
}

void DropdownBase::SetCaptionImage(Image* image) {
  captionImage_ = image;
  RefreshShownValue();
}

void DropdownBase::Show() {
  if (!IsActive() || !IsInteractable() || expanded_) return;
  expanded_ = true;
}

void DropdownBase::Hide() { expanded_ = false; }

void DropdownBase::SelectOption(int index) {
  if (!expanded_ || index < 0 || index >= static_cast<int>(options_.size())) return;
  SetValue(index);
  Hide();
}

void DropdownBase::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  Show();
}

void DropdownBase::OnSubmit(BaseEventData&) { Show(); }

void DropdownBase::OnDisable() {
  // Closes the list so that it is not still marked open when enabled again.
  Hide();
  Selectable::OnDisable();
}

}  // namespace tarn::engine::ui
