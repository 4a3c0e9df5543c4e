/*
 * Setters for the reward widgets, with the daily variant built on top of the plain one. Three
 * local helpers do the shared work of checking a reference and then showing, picturing or writing
 * it, so a widget that isn't set is skipped. Content and visibility are independent: a text can be
 * written while its label is hidden. The view keeps no state of its own beyond its references and
 * the count format.
 */
#include "game/quests/ui/UIRewardView.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace tarn {

namespace {

// Takes any component reference and switches the object that carries it, so other components on
// the same object are affected too.
template <class T>
void ShowObjectOf(const engine::Ref<T>& component, bool shown) {
  if (T* c = component.Get()) c->gameObject()->SetActive(shown);
}

void SetSpriteOf(const engine::Ref<engine::ui::Image>& image, engine::SpritePtr sprite) {
  if (engine::ui::Image* i = image.Get()) i->SetSprite(std::move(sprite));
}

void SetTextOf(const engine::Ref<engine::ui::RichText>& label, std::string_view text) {
  if (engine::ui::RichText* l = label.Get()) l->SetText(text);
}

}  // namespace

// The returned id is what RemoveClaimButtonClicked needs. If no button is set, the listener is
// dropped and the result is 0.
UIRewardView::ListenerId UIRewardView::AddClaimButtonClicked(std::function<void()> listener) {
  engine::ui::Button* button = m_claimRewardButton.Get();
  return button != nullptr ? button->onClick.AddListener(std::move(listener)) : 0;
}

void UIRewardView::RemoveClaimButtonClicked(ListenerId id) {
  if (engine::ui::Button* button = m_claimRewardButton.Get()) button->onClick.RemoveListener(id);
}

// Clears the listeners of all callers, so ids handed out earlier no longer stand for a hooked
// click.
void UIRewardView::ClearClaimRewardButtonCallbacks() {
  if (engine::ui::Button* button = m_claimRewardButton.Get()) button->onClick.RemoveAllListeners();
}

UIRewardView& UIRewardView::SetActive(bool active) {
  gameObject()->SetActive(active);
  return *this;
}

UIRewardView& UIRewardView::SetBackgroundImage(engine::SpritePtr sprite) {
  SetSpriteOf(m_backgroundImage, std::move(sprite));
  return *this;
}

UIRewardView& UIRewardView::SetRewardImage(engine::SpritePtr sprite) {
  SetSpriteOf(m_rewardImage, std::move(sprite));
  return *this;
}

UIRewardView& UIRewardView::SetBackgroundImageState(bool shown) {
  ShowObjectOf(m_backgroundImage, shown);
  return *this;
}

UIRewardView& UIRewardView::SetRewardNameTextState(bool shown) {
  ShowObjectOf(m_rewardNameText, shown);
  return *this;
}

UIRewardView& UIRewardView::SetRewardInfoTextState(bool shown) {
  ShowObjectOf(m_rewardInfoText, shown);
  return *this;
}

// Hides the button's object but leaves its listeners in place, so showing it again needs no new
// hook.
UIRewardView& UIRewardView::SetClaimButtonState(bool shown) {
  ShowObjectOf(m_claimRewardButton, shown);
  return *this;
}

// The checkmark is referenced as an object rather than a component, hence no ShowObjectOf here.
UIRewardView& UIRewardView::SetCheckmarkState(bool shown) {
  if (engine::GameObject* holder = m_checkmarkHolder.Get()) holder->SetActive(shown);
  return *this;
}

UIRewardView& UIRewardView::SetRewardNameText(std::string_view text) {
  SetTextOf(m_rewardNameText, text);
  return *this;
}

UIRewardView& UIRewardView::SetRewardInfoText(std::string_view text) {
  SetTextOf(m_rewardInfoText, text);
  return *this;
}

// The daily setters return the daily type, while the inherited ones return UIRewardView. In a
// chain the daily calls must therefore come first, as they can't follow an inherited one.
UIDailyRewardView& UIDailyRewardView::SetCompletionHolderState(bool shown) {
  if (engine::GameObject* holder = m_completionHolder.Get()) holder->SetActive(shown);
  return *this;
}

UIDailyRewardView& UIDailyRewardView::SetCompletedCountText(std::string_view text) {
  SetTextOf(m_completedCountText, text);
  return *this;
}

// With the default format, 2 of 5 reads "2/5". The finished string goes through the text overload,
// so both ways of setting the count write the same label.
UIDailyRewardView& UIDailyRewardView::SetCompletedCountText(int current, int required) {
  return SetCompletedCountText(engine::FormatString(m_completedCountFormat, current, required));
}

UIDailyRewardView& UIDailyRewardView::SetOpenProgressSliderValue(float value) {
  if (engine::ui::Slider* slider = m_openProgressSlider.Get()) slider->SetValue(value);
  return *this;
}

}  // namespace tarn
