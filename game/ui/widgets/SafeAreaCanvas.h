#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>

#include "engine/camera/Camera.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace tarn {

// On a root canvas: adapts the scaler's width-or-height match to the screen's aspect
// and moves the anchored elements in from the unsafe edges. Only the correction is
// ever added to an element's offsets, so its designed layout stays intact.
class SafeAreaCanvas : public engine::Component {
 public:
  static constexpr int MaxDepth = 6;
  static constexpr float StretchEpsilon = 0.001F;
  static constexpr float OffsetEpsilon = 0.01F;

  // The world corners of the rectangle under examination; shared, so a walk
  // allocates nothing.
  static std::array<glm::vec3, 4>& Corners();

  // Element (by instance id) -> offsets last added: offset-min x, y, offset-max x, y.
  std::unordered_map<std::int64_t, glm::vec4> _applied;
  engine::Ref<engine::ui::Canvas> _canvas;
  engine::Ref<engine::ui::CanvasScaler> _scaler;
  engine::Ref<engine::ui::RectTransform> _root;
  float _baseMatch = 0.0F;  // the scaler's designed match
  engine::Rect _safeArea;
  engine::Ref<engine::Camera> _camera;  // empty for an overlay canvas
  bool _dirty = false;
  int _applyFrame = 0;

  // Adapts the match and walks the canvas next frame.
  void Refresh();

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void AdaptMatch();
  void MarkDirty();
  void Walk(engine::ui::RectTransform& node, bool doX, bool doY, int depth);
  void ApplyOffsets(engine::ui::RectTransform& child, const glm::vec4& target);

  engine::Subscription _changed;
};

}  // namespace tarn
