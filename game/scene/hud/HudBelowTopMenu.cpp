/*
 * Slides a HUD element between the height it had at Awake and a point _offsetY below it, following
 * the top menu's PanelMove event while enabled. OnEnable snaps to the menu's present state, which
 * makes good any event missed while disabled; later events tween from wherever the element then
 * is.
 */
#include "game/scene/hud/HudBelowTopMenu.h"

#include "engine/tween/UiTweens.h"
#include "engine/ui/RectTransform.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/run/Linker.h"

namespace tarn {

void HudBelowTopMenu::Awake() {
  _rect = gameObject()->GetComponent<engine::ui::RectTransform>();
  if (const engine::ui::RectTransform* rect = _rect.Get()) _baseY = rect->anchoredPosition().y;
}

void HudBelowTopMenu::OnEnable() {
  _panelMove = MainUIController::PanelMove().Subscribe([this](bool open) { Move(open, false); });
  const Linker* linker = Linker::Instance();
  const MainUIController* ui = linker != nullptr ? linker->MainUIController.Get() : nullptr;
  Move(ui != nullptr && ui->IsTopMenuOpen(), true);
}

void HudBelowTopMenu::OnDisable() {
  _panelMove.Reset();
  _tween.Kill();
}

void HudBelowTopMenu::Move(bool open, bool instant) {
  engine::ui::RectTransform* rect = _rect.Get();
  if (rect == nullptr) return;
  _tween.Kill();
  // With a base of -40 and the default offset of 170, open gives -210 and closed gives -40.
  const float target = open ? _baseY - _offsetY : _baseY;
  if (instant) {
    const glm::vec2 at = rect->anchoredPosition();
    rect->SetAnchoredPosition({at.x, target});
    return;
  }
  _tween = engine::TweenAnchorPosY(*rect, target, _duration).SetEase(engine::Ease::OutSine);
}

}  // namespace tarn
