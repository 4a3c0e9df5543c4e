#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

// Moves a HUD element down out of the way while the top menu is open, and back up
// when it closes.
class HudBelowTopMenu : public engine::Component {
 public:
  float _offsetY = 170.0F;  // units lower while the top menu is open
  float _duration = 1.0F;   // s

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Move(bool open, bool instant);

  engine::Ref<engine::ui::RectTransform> _rect;
  float _baseY = 0.0F;
  engine::Tweener _tween;
  engine::Subscription _panelMove;
};

}  // namespace tarn
