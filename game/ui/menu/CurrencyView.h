#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/player/rewards/CurrencyService.h"

namespace tarn::engine::ui {
class Image;
class RectTransform;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

// A menu's counter of one currency. A change counts from the amount shown to the new
// one instead of jumping. A counter that coins fly into has its automatic update off,
// so it counts only when the screen says the coins have landed.
class CurrencyView : public engine::Component {
 public:
  tarn::CurrencyType currencyType = tarn::CurrencyType::Money;
  engine::Ref<engine::ui::RichText> currencyText;
  engine::Ref<engine::ui::Image> _currencyIcon;
  bool _dontUpdatedOnCurrencyChange = false;
  float _updateAnimationDuration = 1.0F;             // s of the count
  tarn::CurrencyService* currencyService = nullptr;  // taken when created
  int currencyAmount = 0;                            // the amount shown
  engine::Tween _updateTween;

  // Where flying coins aim: the icon's rectangle (null without an icon).
  engine::ui::RectTransform* IconPosition() const;
  // Shows the service's amount, at once or counting from the amount shown. Nothing
  // while the counter is not active and enabled.
  void UpdateCurrency(bool animated);
  // Stops a running count where it is.
  void StopUpdateAnimation();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void OnCurrencyChanged(tarn::CurrencyType type);
  void Show(int amount);

  engine::Subscription _currencyChanged;
};

}  // namespace tarn
