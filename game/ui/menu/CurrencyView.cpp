/*
 * Keeps a text in step with the service's amount of one currency. A change event passes through
 * OnCurrencyChanged to UpdateCurrency, which writes the amount at once or starts a tween. Both end
 * in Show, which records the shown number in currencyAmount, the start of the next count.
 */
#include "game/ui/menu/CurrencyView.h"

#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/services/ServiceContext.h"

namespace tarn {

void CurrencyView::Awake() { currencyService = ServiceContext::CurrencyService(); }

// Changes made while the counter was disabled were not heard, so it catches up here without a
// count.
void CurrencyView::OnEnable() {
  if (currencyService != nullptr)
    _currencyChanged = currencyService->CurrencyChanged.Subscribe(
        [this](tarn::CurrencyType type) { OnCurrencyChanged(type); });
  UpdateCurrency(false);
}

void CurrencyView::OnDisable() {
  _currencyChanged.Reset();
  _updateTween.Kill();
}

engine::ui::RectTransform* CurrencyView::IconPosition() const {
  engine::ui::Image* icon = _currencyIcon.Get();
  return icon != nullptr ? icon->rectTransform() : nullptr;
}

void CurrencyView::OnCurrencyChanged(tarn::CurrencyType type) {
  if (!_dontUpdatedOnCurrencyChange && type == currencyType) UpdateCurrency(true);
}

void CurrencyView::UpdateCurrency(bool animated) {
  if (!isActiveAndEnabled()) return;
  const int target = currencyService != nullptr ? currencyService->GetCurrencyAmount(currencyType) : 0;
  if (!animated) {
    Show(target);
    return;
  }
  // Copied because Show overwrites currencyAmount during the count. A count from 100 to 200
  // interrupted at 150 by a new amount of 300 goes on from 150 to 300.
  const int from = currencyAmount;
  _updateTween.Kill();
  _updateTween = engine::Tweens::To<int>([from] { return from; }, [this](int value) { Show(value); }, target,
                                         _updateAnimationDuration)
                     .SetTarget(this);
}

void CurrencyView::StopUpdateAnimation() { _updateTween.Kill(); }

void CurrencyView::Show(int amount) {
  currencyAmount = amount;
  if (engine::ui::RichText* text = currencyText.Get()) text->SetText(engine::FormatN0(amount));
}

}  // namespace tarn
