/*
 * Runs either countdown as a coroutine whose handle is kept in countdownRoutine; both starts go
 * through ResetCountdown() first, so a new countdown replaces the old one. Each shows the panel,
 * steps the text down to the final word, hides the panel and then raises OnCountdownFinished. Only
 * the synchronised form also holds the buttons, plays sounds and pulses the text.
 */
#include "game/scene/hud/UITimeBlocker.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/scene/world/Tarn_CreateAudioSource.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

void UITimeBlocker::Awake() { SetPanel(0.0f); }

void UITimeBlocker::StartCountdown() {
  ResetCountdown();
  countdownRoutine = engine::StartCoroutine(*this, LocalCountdown());
}

void UITimeBlocker::StartCountdownAt(double targetStartTime) {
  ResetCountdown();
  countdownRoutine = engine::StartCoroutine(*this, SynchronisedCountdown(targetStartTime));
}

void UITimeBlocker::ResetCountdown() {
  if (countdownRoutine) engine::StopCoroutine(*this, countdownRoutine);
  countdownRoutine = {};
  SetPanel(1.0f);
  SetText("");
}

// Changes only the panel; a running countdown goes on and will hide the panel when it ends.
void UITimeBlocker::Lock(bool locked) { SetPanel(locked ? 1.0f : 0.0f); }
void UITimeBlocker::BlockButtons() { SetButtons(false); }
void UITimeBlocker::UnblockButtons() { SetButtons(true); }

engine::Task<> UITimeBlocker::LocalCountdown() {
  SetPanel(1.0f);
  // A part second counts as a whole one: 2.5 shows 3, 2, 1. The final word adds another second, so
  // the default 3 s finishes after about 4 s. Zero or less goes straight to the final word.
  for (int n = static_cast<int>(std::ceil(countdownSeconds)); n > 0; --n) {
    SetText(std::to_string(n));
    co_await engine::WaitForSeconds(1.0f);
  }
  SetText(GoText);
  co_await engine::WaitForSeconds(1.0f);
  SetPanel(0.0f);
  SetText("");
  // Cleared before the event, so a listener that starts another countdown does not try to stop
  // this one from inside itself.
  countdownRoutine = {};
  OnCountdownFinished.Invoke();
}

engine::Task<> UITimeBlocker::SynchronisedCountdown(double targetStartTime) {
  SetPanel(1.0f);
  BlockButtons();
  for (;;) {
    const double now = platform::mp::Network::Time();
    // The clock is read anew each tick, so waits that run long do not add up. A start time already
    // past skips the loop.
    if (!(now < targetStartTime)) break;
    // Rounded up, so 2.4 s left shows 3, and 1.25 s later the remaining 1.15 s shows 2.
    const auto left = static_cast<long long>(std::ceil(targetStartTime - now));
    SetText(left <= 0 ? std::string(GoText) : std::to_string(left));
    if (left > 0) SecondSound();
    co_await AnimateTextFontSize(PulseFontSize, PulseHalfTime);
    co_await engine::WaitForSeconds(TickPause);
  }
  FinalSound();
  SetText(GoText);
  co_await AnimateTextFontSize(PulseFontSize, PulseHalfTime);
  SetPanel(0.0f);
  UnblockButtons();
  countdownRoutine = {};
  OnCountdownFinished.Invoke();
  SetText("");
}

engine::Task<> UITimeBlocker::AnimateTextFontSize(float targetSize, float duration) {
  const engine::ui::RichText* text = countdownText.Get();
  // Without a text there is no pulse to wait for, and the caller's own pause sets the pace.
  if (text == nullptr) co_return;
  const float start = text->fontSize();
  co_await ResizeText(start, targetSize, duration);
  co_await ResizeText(targetSize, start, duration);
}

engine::Task<> UITimeBlocker::ResizeText(float from, float to, float duration) {
  // One step per frame on the frame's time.
  float elapsed = 0.0f;
  while (elapsed < duration) {
    elapsed += engine::Time::deltaTime();
    const float k = engine::Clamp01(elapsed / duration);
    // Fetched each frame, since the text may go away while the coroutine waits.
    if (engine::ui::RichText* t = countdownText.Get()) t->SetFontSize(from + (to - from) * k);
    co_await engine::NextFrame();
  }
  // Sets the end size even for a duration of zero, when the loop never runs.
  if (engine::ui::RichText* t = countdownText.Get()) t->SetFontSize(to);
}

void UITimeBlocker::SecondSound() {
  if (_second) secondSound = CreateSound(_second);
}

void UITimeBlocker::FinalSound() {
  if (_final) finalSound = CreateSound(_final);
}

engine::AudioSource* UITimeBlocker::CreateSound(const engine::AudioClipPtr& audioClip) {
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr || audioClip == nullptr) return nullptr;
  engine::AudioSource* source = Tarn_CreateAudioSource::NewAudioSource(
      camera->gameObject(), audioClip->name, 0.0f, 0.0f, 1.0f, audioClip, false, true, true);
  if (source != nullptr) source->SetIgnoreListenerPause(true);
  return source;
}

void UITimeBlocker::SetPanel(float alpha) {
  if (engine::ui::CanvasGroup* group = bloker.Get()) group->SetAlpha(alpha);
}

void UITimeBlocker::SetText(const std::string& text) {
  if (engine::ui::RichText* t = countdownText.Get()) t->SetText(text);
}

void UITimeBlocker::SetButtons(bool interactable) {
  for (const engine::Ref<engine::ui::Button>& button : _offbuttons)
    if (button) button->SetInteractable(interactable);
}

}  // namespace tarn
