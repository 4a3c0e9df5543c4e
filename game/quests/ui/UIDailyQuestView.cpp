/*
 * Setters for the widgets of one quest row, each writing straight through to its widget and
 * skipping one that isn't set. Visibility and content are separate calls, so filling a text or bar
 * doesn't show it. The arrows have no setter of their own: they are worked out again whenever the
 * replace or watch button is shown or hidden. Click listeners are added by the owner of the row,
 * which keeps the returned ids to remove them.
 */
#include "game/quests/ui/UIDailyQuestView.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace tarn {

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// An unset holder counts as hidden, so UpdateArrows can ask about both without checks.
bool Shown(const engine::Ref<engine::GameObject>& object) {
  const engine::GameObject* o = object.Get();
  return o != nullptr && o->activeSelf();
}

// Switches the whole object that carries the component, so whatever else sits on that object
// appears and disappears with it.
template <class T>
void ShowObjectOf(const engine::Ref<T>& component, bool shown) {
  if (T* c = component.Get()) c->gameObject()->SetActive(shown);
}

}  // namespace

// Returns the id to pass to RemoveReplaceButtonClicked. Without a button the listener is dropped
// and the result is 0.
UIDailyQuestView::ListenerId UIDailyQuestView::AddReplaceButtonClicked(std::function<void()> listener) {
  engine::ui::Button* button = m_replaceButton.Get();
  return button != nullptr ? button->onClick.AddListener(std::move(listener)) : 0;
}

void UIDailyQuestView::RemoveReplaceButtonClicked(ListenerId id) {
  if (engine::ui::Button* button = m_replaceButton.Get()) button->onClick.RemoveListener(id);
}

// Works as for the replace button: 0 means that nothing was hooked.
UIDailyQuestView::ListenerId UIDailyQuestView::AddWatchButtonClicked(std::function<void()> listener) {
  engine::ui::Button* button = m_watchButton.Get();
  return button != nullptr ? button->onClick.AddListener(std::move(listener)) : 0;
}

void UIDailyQuestView::RemoveWatchButtonClicked(ListenerId id) {
  if (engine::ui::Button* button = m_watchButton.Get()) button->onClick.RemoveListener(id);
}

// Removes every listener on the button, not just those of one caller; use the id to remove a
// single one.
void UIDailyQuestView::ClearReplaceButtonCallbacks() {
  if (engine::ui::Button* button = m_replaceButton.Get()) button->onClick.RemoveAllListeners();
}

void UIDailyQuestView::ClearWatchButtonCallbacks() {
  if (engine::ui::Button* button = m_watchButton.Get()) button->onClick.RemoveAllListeners();
}

// Falls back to opaque white when no image is set, so callers can use the result without a check.
engine::Color UIDailyQuestView::QuestBackgroundColor() const {
  const engine::ui::Image* image = m_taskBackgroundImage.Get();
  return image != nullptr ? image->color() : engine::Color{1.0F, 1.0F, 1.0F, 1.0F};
}

// Switches the entire row, while SetQuestHolderState switches only the holder inside it.
UIDailyQuestView& UIDailyQuestView::SetActive(bool active) {
  gameObject()->SetActive(active);
  return *this;
}

UIDailyQuestView& UIDailyQuestView::SetQuestHolderState(bool shown) {
  Show(m_questHolder, shown);
  return *this;
}

UIDailyQuestView& UIDailyQuestView::SetCheckmarkState(bool shown) {
  Show(m_checkmarkHolder, shown);
  return *this;
}

UIDailyQuestView& UIDailyQuestView::SetProgressSliderState(bool shown) {
  ShowObjectOf(m_progressSlider, shown);
  return *this;
}

UIDailyQuestView& UIDailyQuestView::SetProgressTextState(bool shown) {
  ShowObjectOf(m_progressText, shown);
  return *this;
}

UIDailyQuestView& UIDailyQuestView::SetReplaceButtonState(bool shown) {
  Show(m_replaceButtonHolder, shown);
  // Must follow Show: UpdateArrows reads the holders' state back, and in the other order the
  // arrows would reflect the previous state.
  UpdateArrows();
  return *this;
}

UIDailyQuestView& UIDailyQuestView::SetWatchButtonState(bool shown) {
  Show(m_watchButtonHolder, shown);
  UpdateArrows();
  return *this;
}

void UIDailyQuestView::UpdateArrows() {
  // One visible holder is enough: replace hidden and watch shown keeps the arrows, and they go
  // once both are hidden.
  Show(m_arrowsHolder, Shown(m_replaceButtonHolder) || Shown(m_watchButtonHolder));
}

UIDailyQuestView& UIDailyQuestView::SetBackgroundImageState(bool shown) {
  ShowObjectOf(m_backgroundImage, shown);
  return *this;
}

UIDailyQuestView& UIDailyQuestView::SetQuestBackgroundImage(engine::SpritePtr sprite) {
  if (engine::ui::Image* image = m_taskBackgroundImage.Get()) image->SetSprite(std::move(sprite));
  return *this;
}

// Changes the tint only; the sprite is set on its own by SetQuestBackgroundImage.
UIDailyQuestView& UIDailyQuestView::SetQuestBackgroundColor(const engine::Color& color) {
  if (engine::ui::Image* image = m_taskBackgroundImage.Get()) image->SetColor(color);
  return *this;
}

UIDailyQuestView& UIDailyQuestView::SetQuestNameText(std::string_view text) {
  if (engine::ui::RichText* label = m_questNameText.Get()) label->SetText(text);
  return *this;
}

UIDailyQuestView& UIDailyQuestView::SetProgressSliderValue(float progress) {
  // Expects a fraction, not a percentage: 0.4 passes as it is, 1.3 becomes 1, and 40 would also
  // fill the bar.
  if (engine::ui::Slider* slider = m_progressSlider.Get()) slider->SetValue(std::clamp(progress, 0.0F, 1.0F));
  return *this;
}

UIDailyQuestView& UIDailyQuestView::SetProgressText(std::string_view text) {
  if (engine::ui::RichText* label = m_progressText.Get()) label->SetText(text);
  return *this;
}

// m_progressFormat decides which numbers show. "{0}/{1}" turns 40 and 200 into "40/200", while the
// default has no {1} and so prints only the current value before its fixed 100.
UIDailyQuestView& UIDailyQuestView::SetProgressText(int current, int expected) {
  return SetProgressText(engine::FormatString(m_progressFormat, current, expected));
}

}  // namespace tarn
