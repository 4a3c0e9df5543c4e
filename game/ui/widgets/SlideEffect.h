#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace tarn::engine::ui {
class RectTransform;
}

namespace tarn {

// Slides an interface element from one place to another without end while active:
// a wait, the slide, a pause, and again from the start.
class SlideEffect : public engine::Component {
 public:
  float startDelay = 0.0F;  // s before each slide
  float duration = 1.0F;    // s of the slide
  int loopDelay = 0;        // whole s after each slide
  engine::Ref<engine::ui::RectTransform> rectToMove;
  glm::vec2 startAnchoredPosition{0.0F};
  glm::vec2 endAnchoredPosition{0.0F};

  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
