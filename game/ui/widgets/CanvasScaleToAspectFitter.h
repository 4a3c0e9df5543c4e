#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

namespace tarn {

// Sets one canvas scaler's width-or-height match from the screen's aspect, once each
// time it becomes active: the lower aspect and wider match the width, the higher
// aspect and narrower the height.
class CanvasScaleToAspectFitter : public engine::Component {
 public:
  glm::vec2 m_lowerAspect{21.0F, 9.0F};
  glm::vec2 m_higherAspect{4.0F, 3.0F};
  engine::Ref<engine::ui::CanvasScaler> m_scaler;  // on the same object

  void Awake() override;
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
