/*
 * Hides a close button in Awake and shows it again from a coroutine that Start begins. A press on
 * the button is passed on as OnClose.
 */
#include "game/ui/PopUpClose.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace tarn {

void PopUpClose::Awake() {
  engine::ui::Button* close = button.Get();
  if (close == nullptr) return;
  close->gameObject()->SetActive(false);
  // Remembered so that OnDestroy takes the listener off this same button, even if `button` has
  // been reassigned.
  _bound = close;
  _listener = close->onClick.AddListener([this] { ClosePopUp(); });
}

void PopUpClose::Start() { _showRoutine = engine::StartCoroutine(*this, ShowLater()); }

void PopUpClose::OnDestroy() {
  if (engine::ui::Button* close = _bound.Get()) close->onClick.RemoveListener(_listener);
  _bound = nullptr;
}

engine::Task<> PopUpClose::ShowLater() {
  co_await engine::WaitForSeconds(timeToShow);
  _showRoutine = {};
  ShowButton();
}

void PopUpClose::ShowButton() {
  if (engine::ui::Button* close = button.Get()) close->gameObject()->SetActive(true);
}

void PopUpClose::ClosePopUp() { OnClose.Invoke(); }

}  // namespace tarn
