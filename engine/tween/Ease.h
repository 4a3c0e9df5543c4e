#pragma once

#include <string_view>

namespace tarn::engine {

// Easing curves of the tweening layer. Unset stands for "the layer's default ease"
// (OutQuad unless the application's tween settings say otherwise).
enum class Ease {
  Unset,
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr float kDefaultOvershoot = 1.70158F;

// The eased progress for a linear progress t in [0, 1]. Back eases use `overshoot`;
// elastic eases use it as the amplitude (values below 1 count as 1) and `period`
// (0 picks the curve's usual period). Every curve maps 0 to 0 and 1 to 1.
float EvaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = 0.0F);

// "OutQuad" -> Ease::OutQuad; Unset for an unknown name (authored records name eases).
Ease EaseFromName(std::string_view name);

}  // namespace tarn::engine
