/*
 * Writes a pop-up's display parts and records play presses. A setter whose reference is unset
 * changes nothing and still returns the view, so a chain of calls can run on a partly wired
 * pop-up.
 */
#include "game/quests/ui/PopUpView.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"

namespace tarn {

PopUpView& PopUpView::SetTetxtPumpkinCount(std::string_view text) {
  if (engine::ui::RichText* label = _textPumpkinCount.Get()) label->SetText(text);
  return *this;
}

PopUpView& PopUpView::SetTextTimeLeft(std::string_view text) {
  if (engine::ui::RichText* label = _textTimeLeft.Get()) label->SetText(text);
  return *this;
}

PopUpView& PopUpView::SetEnableAdsLogo(bool enabled) {
  if (engine::ui::Image* logo = _imageAdsLogo.Get()) logo->gameObject()->SetActive(enabled);
  return *this;
}

PopUpView& PopUpView::SetButtonInteractable(bool interactable) {
  if (engine::ui::Button* button = _button.Get()) button->SetInteractable(interactable);
  return *this;
}

PopUpView& PopUpView::SetTextFirstRaceIsFree(std::string_view key) {
  if (engine::ui::LocalizedLabel* label = _textFirstRaceIsFree.Get())
    label->SetKey(std::string(key.empty() ? EmptyKey : key));
  return *this;
}

namespace {
// The tag makes each instantiation a type of its own, so every pop-up has a separate flag.
template <class Tag>
struct Pressed {
  bool value = false;
};
}  // namespace

template <class Tag>
bool& PopUpPlayButton<Tag>::PlayPressed() {
  return engine::Statics<Pressed<Tag>>().value;
}

template <class Tag>
void PopUpPlayButton<Tag>::Awake() {
  engine::GameObject* self = gameObject();
  if (!_button) _button = self->GetComponent<engine::ui::Button>();
  // The listener captures nothing, since the flag is not a member.
  if (engine::ui::Button* button = _button.Get()) button->onClick.AddListener([] { PlayPressed() = true; });
}

// The member bodies are visible only in this file, so a new tag needs a line here and an extern
// one in the header.
template class PopUpPlayButton<popup_detail::Halloween>;
template class PopUpPlayButton<popup_detail::SakuraSpirit>;
template class PopUpPlayButton<popup_detail::Winter>;

}  // namespace tarn
