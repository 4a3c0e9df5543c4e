/*
 * Shows and hides one pop-up window and turns its two buttons into events. The listeners live from
 * OnEnable to OnDisable. OnHide and Click are shared by all pop-ups, so a listener of Click learns
 * the type but not which object raised it.
 */
#include "game/ui/PopUp.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"
#include "engine/ui/Button.h"
#include "game/base/AnalyticsEnums.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

namespace {

struct PopUpEvents {
  engine::Event<> hide;
  engine::Event<PopUpType> click;
};

PopUpEvents& Events() { return engine::Statics<PopUpEvents>(); }

}  // namespace

engine::Event<>& PopUp::OnHide() { return Events().hide; }
engine::Event<PopUpType>& PopUp::Click() { return Events().click; }

void PopUp::ShowPopUp() {
  gameObject()->SetActive(true);
  if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
  OnShow.Invoke();
}

void PopUp::BackButton() {
  gameObject()->SetActive(false);
  // PopUpManager answers this event by destroying the pop-up it holds.
  OnHide().Invoke();
}

// Type is read at the press, so a controller may change it while the pop-up is open.
void PopUp::ClickToButton() { Click().Invoke(Type); }

void PopUp::OnEnable() {
  if (engine::ui::Button* close = closeButton.Get()) {
    // Remembered so that OnDisable removes the listener from this same button, even if closeButton
    // was reassigned meanwhile.
    _boundClose = close;
    _closeListener = close->onClick.AddListener([this] { BackButton(); });
  }
  if (engine::ui::Button* action = click.Get()) {
    _boundClick = action;
    _clickListener = action->onClick.AddListener([this] { ClickToButton(); });
  }
  if (Type == PopUpType::ShowCar) FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::PopUpOfferOpen);
  if (Type == PopUpType::EventScene) FirebaseAnalytic::FirstSessionEvent(FirstSessionEventType::TLEOpen);
}

void PopUp::OnDisable() {
  if (engine::ui::Button* close = _boundClose.Get()) close->onClick.RemoveListener(_closeListener);
  if (engine::ui::Button* action = _boundClick.Get()) action->onClick.RemoveListener(_clickListener);
  _boundClose = nullptr;
  _boundClick = nullptr;
}

}  // namespace tarn
