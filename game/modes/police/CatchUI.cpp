/*
 * Draws the state of a running chase and hands the finished run to the result panel. Callers push
 * the values in and nothing here polls; the timed effects are two coroutines, one for the police
 * flash and one for the message. Widget references are looked up at each use and skipped when
 * empty, also after a wait, since the object may be gone by then.
 */
#include "game/modes/police/CatchUI.h"

#include <cmath>
#include <cstdio>

#include "engine/tween/UiTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/modes/police/ChaseFinalPanel.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/run/Linker.h"

namespace tarn {

namespace {

void SetAlpha(engine::ui::Graphic& graphic, float alpha) {
  engine::Color color = graphic.color();
  color.a = alpha;
  graphic.SetColor(color);
}

}  // namespace

// Fractions are dropped: 3725.9 becomes 3725 and shows as 01:02:05. Negative, NaN and infinite
// times show 00:00:00; converting a non-finite number to an integer would be undefined. Two digits
// are only the minimum width, so 100 hours print as 100:00:00.
std::string CatchUI::FormatTime(float seconds) {
  const double whole =
      std::isfinite(seconds) && seconds > 0.0f ? std::floor(static_cast<double>(seconds)) : 0.0;
  const auto total = static_cast<long long>(whole);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
  return text;
}

void CatchUI::Init() {
  if (engine::ui::Slider* bar = _catchProgressBar.Get()) {
    bar->SetValueWithoutNotify(0.0f);
    bar->gameObject()->SetActive(false);
  }
  if (engine::ui::Image* background = _messageBackground.Get()) background->gameObject()->SetActive(false);
  if (engine::ui::Image* vignette = _policeSignalsVignette.Get()) vignette->gameObject()->SetActive(false);
  if (engine::GameObject* content = _gameplayUI.Get()) content->SetActive(true);
}

void CatchUI::UpdateCatchProgress(float progress) {
  engine::ui::Slider* bar = _catchProgressBar.Get();
  if (bar == nullptr) return;
  // The bar is on screen only while the progress is above 0, so passing 0 is the way to hide it.
  bar->gameObject()->SetActive(progress > 0.0f);
  bar->SetValueWithoutNotify(progress);
}

void CatchUI::UpdateTime(float seconds) {
  if (engine::ui::RichText* text = _timeCounterText.Get()) text->SetText(FormatTime(seconds));
}

void CatchUI::UpdatePolice(int amount) {
  if (engine::ui::RichText* text = _policeCounterText.Get()) text->SetText(std::to_string(amount));
}

void CatchUI::UpdateScore(int amount) {
  if (engine::ui::RichText* text = _scoreCounterText.Get()) text->SetText(std::to_string(amount));
}

void CatchUI::AnimatePoliceSpawn(float time) {
  // A spawn during a running flash ends the old routine first; otherwise its last step would hide
  // the vignette in the middle of the new flash.
  if (_policeSignalsRoutine != engine::Coroutine{}) engine::StopCoroutine(*this, _policeSignalsRoutine);
  _policeSignalsRoutine = engine::StartCoroutine(*this, PoliceSignals(time));
}

engine::Task<> CatchUI::PoliceSignals(float time) {
  if (engine::ui::Image* vignette = _policeSignalsVignette.Get()) {
    SetAlpha(*vignette, 0.0f);
    vignette->gameObject()->SetActive(true);
    engine::TweenFade(*vignette, VignetteAlpha, time).SetEase(engine::Ease::InCirc);
  }
  co_await engine::WaitForSeconds(time);
  if (engine::ui::Image* vignette = _policeSignalsVignette.Get()) {
    SetAlpha(*vignette, 0.0f);
    vignette->gameObject()->SetActive(false);
  }
}

void CatchUI::ShowMessage(const std::string& text, float time) {
  // The flag is not cleared when the message ends, nor by Init, so later calls return here.
  if (_isMessageDisplayed) return;
  _isMessageDisplayed = true;
  if (_showMessageRoutine != engine::Coroutine{}) engine::StopCoroutine(*this, _showMessageRoutine);
  if (engine::ui::RichText* message = _messageText.Get()) message->SetText(text);
  _showMessageRoutine = engine::StartCoroutine(*this, ShowMessageRoutine(time));
}

engine::Task<> CatchUI::ShowMessageRoutine(float time) {
  if (engine::ui::Image* background = _messageBackground.Get()) {
    background->gameObject()->SetActive(true);
    engine::TweenFade(*background, MessageBackgroundAlpha, time * 0.5f);
  }
  if (engine::ui::RichText* message = _messageText.Get()) {
    message->gameObject()->SetActive(true);
    engine::TweenFade(*message, 1.0f, time).SetEase(engine::Ease::InCirc);
  }
  co_await engine::WaitForSeconds(time + 0.3f);
  if (engine::ui::Image* background = _messageBackground.Get())
    engine::TweenFade(*background, 0.0f, time * 0.5f);
  if (engine::ui::RichText* message = _messageText.Get())
    engine::TweenFade(*message, 0.0f, time * 0.5f).SetEase(engine::Ease::InCirc);
  co_await engine::WaitForSeconds(0.5f);
  if (engine::ui::RichText* message = _messageText.Get()) message->gameObject()->SetActive(false);
}

void CatchUI::DisplayResults(const BestScore& current, const std::optional<BestScore>& best, int money,
                             bool isPlayerCatched) {
  if (Linker* linker = Linker::Instance())
    if (MainUIController* mainUi = linker->MainUIController.Get()) mainUi->HideMainUI();
  if (engine::GameObject* content = _gameplayUI.Get()) content->SetActive(false);
  if (ChaseFinalPanel* panel = _finalPanel.Get()) panel->Show(current, best, money, isPlayerCatched);
}

}  // namespace tarn
