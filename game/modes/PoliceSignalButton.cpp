/*
 * Ties the button's on/off state to its icon colour, the static press event and a recurring flash
 * of the fade image. The signal handler's show and hide events drive its visibility; a click flips
 * the state, and SetSettings passes it on. Update runs the flash timer while the button is enabled
 * and on.
 */
#include "game/modes/PoliceSignalButton.h"

#include "engine/core/Time.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/ConstValue.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/vehicle/effects/PoliceSignalHandler.h"

namespace tarn {

namespace {

void Show(engine::ui::CanvasGroup* group, bool shown) {
  if (group == nullptr) return;
  group->SetAlpha(shown ? 1.0f : 0.0f);
  group->SetInteractable(shown);
  group->SetBlocksRaycasts(shown);
}

}  // namespace

void PoliceSignalButton::Awake() {
  canvasGroup = GetComponent<engine::ui::CanvasGroup>();
  if (!canvasGroup) canvasGroup = gameObject()->AddComponent<engine::ui::CanvasGroup>();
  button = GetComponent<engine::ui::Button>();
  if (engine::ui::Image* flash = fade.Get()) flash->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
  currentTime = time;
  HideButton();
  if (engine::ui::Button* b = button.Get()) _click = b->onClick.AddListener([this] { Click(); });
  _show = PoliceSignalHandler::ShowSignalButton().Subscribe([this] { ShowButton(); });
  _hide = PoliceSignalHandler::HideSignalButton().Subscribe([this] { HideButton(); });
}

void PoliceSignalButton::ShowButton() {
  const CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService();
  const bool policeCar = selection != nullptr && selection->CheckSelectedCar(ConstValue::_PoliceCarPremium);
  // Outside the patrol a show request counts only with the police car selected; otherwise the
  // button stays as it was.
  if (AdditionalParamsService::CurrentMode() != ModeType::Patrol && !policeCar) return;
  Show(canvasGroup.Get(), true);
  isEnable = true;
  // Announces the present state again, so signals that have just appeared can match the button.
  SetSettings();
}

void PoliceSignalButton::HideButton() { Show(canvasGroup.Get(), false); }

void PoliceSignalButton::Click() {
  IsActive = !IsActive;
  SetSettings();
}

void PoliceSignalButton::SetSettings() {
  if (engine::ui::Image* icon = signal.Get()) icon->SetColor(IsActive ? activeColor : defaultColor);
  // Starting at the full interval brings the first flash at once: 30 s plus the next frame's time
  // exceeds 30, and the count then restarts from 0.
  currentTime = IsActive ? time : 0.0f;
  RaisePress(IsActive);
}

void PoliceSignalButton::Update() {
  if (!isEnable || !IsActive) return;
  currentTime += engine::Time::deltaTime();
  if (currentTime <= time) return;
  currentTime = 0.0f;
  if (tween) tween.Kill();
  if (engine::ui::Image* flash = fade.Get()) {
    // The image may be gone when the fade up to FlashAlpha completes, so the callback holds a
    // reference and tests it before fading back to 0.
    engine::Ref<engine::ui::Image> image(flash);
    tween = engine::TweenFade(*flash, FlashAlpha, FlashTime).OnComplete([image] {
      if (engine::ui::Image* i = image.Get()) engine::TweenFade(*i, 0.0f, FlashTime);
    });
  }
}

void PoliceSignalButton::OnDestroy() {
  // These events are reached statically and can outlive the button, whose handlers capture this.
  _show.Reset();
  _hide.Reset();
  if (engine::ui::Button* b = button.Get()) b->onClick.RemoveListener(_click);
  if (tween) tween.Kill();
}

}  // namespace tarn
