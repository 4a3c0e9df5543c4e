/*
 * Shows, hides and colours the button and turns its clicks into the static WingsEnable event. A
 * click leaves the icon alone: the colour follows SetState, which ShowButton also calls, so
 * whoever toggles the wings has to report the new state back. The listener lives from OnEnable to
 * OnDisable, and _click ties the two together.
 */
#include "game/vehicle/hud/WingsHandler.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace tarn {

WingsHandler* WingsHandler::GetInstance() {
  State& state = engine::Statics<State>();
  if (!state.instance) state.instance = engine::FindObjectOfType<WingsHandler>();
  return state.instance.Get();
}

void WingsHandler::Awake() { HideButton(); }

void WingsHandler::OnEnable() {
  if (engine::ui::Button* button = _button.Get())
    _click = button->onClick.AddListener([this] { WingsChange(); });
}

void WingsHandler::OnDisable() {
  if (engine::ui::Button* button = _button.Get()) button->onClick.RemoveListener(_click);
  _click = 0;
}

void WingsHandler::OnDestroy() {
  State& state = engine::Statics<State>();
  // Clears the cache just for the cached handler; destroying a second one must not drop a
  // reference to the first.
  if (state.instance.Get() == this) state.instance = nullptr;
}

void WingsHandler::HideButton() {
  engine::ui::CanvasGroup* group = _canvasGroup.Get();
  if (group == nullptr) return;
  group->SetAlpha(0.0F);
  group->gameObject()->SetActive(false);
}

void WingsHandler::ShowButton(bool state) {
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) {
    if (!group->gameObject()->activeSelf()) group->gameObject()->SetActive(true);
    group->SetAlpha(1.0F);
    group->SetInteractable(true);
    group->SetBlocksRaycasts(true);
  }
  // Outside the check, so the icon is coloured even without a panel.
  SetState(state);
}

void WingsHandler::SetState(bool value) {
  if (engine::ui::Image* icon = wings.Get()) icon->SetColor(value ? activeColor : defaultColor);
}

void WingsHandler::WingsChange() {
  engine::Event<>& event = WingsEnable();
  if (event.HasSubscribers()) event.Invoke();
}

}  // namespace tarn
