#pragma once

#include "engine/core/Object.h"

namespace tarn {

// A result label that slides in from off screen. Only what the result panels' scenes
// set; the slide comes with the template widgets.
class Tarn_UIButtonSlideAnimation : public engine::Component {
 public:
  enum class SlideFrom { Left = 0, Right = 1, Top = 2, Buttom = 3 };

  SlideFrom slideFrom = SlideFrom::Left;
  bool endedAnimation = false;
  engine::Ref<Tarn_UIButtonSlideAnimation> playWhenThisEnds;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
