/*
 * Shows a timed notice whenever the informer event is raised. Display sets the text and starts the
 * timer, Update counts it down and hides the label at zero, and the subscription lasts only while
 * the component is enabled.
 */
#include "game/vehicle/hud/Kestro_UI_Informer.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/vehicle/Kestro_Events.h"

namespace tarn {

namespace {
struct Kestro_UI_InformerState {
  engine::Ref<Kestro_UI_Informer> instance;
};
}  // namespace

Kestro_UI_Informer* Kestro_UI_Informer::Instance() {
  auto& state = engine::Statics<Kestro_UI_InformerState>();
  // An empty cached reference leads to a new search, so a failed lookup is tried again on the next
  // call.
  if (Kestro_UI_Informer* cached = state.instance.Get()) return cached;
  state.instance = engine::FindObjectOfType<Kestro_UI_Informer>(true);
  return state.instance.Get();
}

void Kestro_UI_Informer::OnEnable() {
  _informerSubscription =
      Kestro_Events::OnKestroUIInformer().Subscribe([this](const std::string& text) { Display(text); });
}

void Kestro_UI_Informer::OnDisable() { _informerSubscription.Reset(); }

void Kestro_UI_Informer::ShowLabel(bool visible) {
  engine::ui::TextGraphic* label = informerText.Get();
  if (label == nullptr) return;
  engine::GameObject* go = label->gameObject();
  // The label on the informer's own object would switch the informer off with it.
  if (go == gameObject()) {
    if (label->enabled() != visible) label->SetEnabled(visible);
  } else if (go->activeSelf() != visible) {
    go->SetActive(visible);
  }
}

void Kestro_UI_Informer::Display(const std::string& text) {
  if (engine::ui::TextGraphic* label = informerText.Get()) label->SetText(text);
  ShowLabel(true);
  if (engine::ui::CanvasGroup* group = cGroup.Get()) group->SetAlpha(1.0f);
  if (engine::Animator* animator = GetComponent<engine::Animator>()) animator->Play(ShowState, -1, 0.0f);
  // A new notice restarts the full time: one arriving after 2 s still gets its own 3 s.
  timer = time;
}

void Kestro_UI_Informer::Update() {
  if (timer > 0.0f) timer = std::max(timer - engine::Time::deltaTime(), 0.0f);
  // Runs on every idle frame too, which is why ShowLabel checks the current state before
  // switching.
  if (timer <= 0.0f) ShowLabel(false);
}

}  // namespace tarn
