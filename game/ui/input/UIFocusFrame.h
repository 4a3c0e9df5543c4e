#pragma once

#include <array>
#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"

namespace tarn::engine {
class Camera;
}

namespace tarn::engine::ui {
class FocusFrameMarker;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {

// The yellow frame drawn around the control the controller navigation focuses: four
// bars on an overlay canvas of its own, sorted above everything, that takes no taps.
// The bars scale with the screen's height (Thickness at ReferenceHeight) and move only
// when the target's screen rectangle changes.
class UIFocusFrame : public engine::Component {
 public:
  static constexpr float ReferenceHeight = 1080.0F;  // px
  static constexpr float Thickness = 5.0F;           // px at ReferenceHeight
  static constexpr float MinThickness = 2.0F;        // px
  static constexpr int SortingOrder = 32767;
  static constexpr engine::Color FrameColor{1.0F, 0.82F, 0.15F, 1.0F};

  // An object "UIFocusFrame" under `parent` with its canvas and bars; hidden.
  static UIFocusFrame* Create(engine::Transform* parent);

  // Frames `target` (projected with `camera`, null for an overlay canvas).
  void Show(const engine::ui::RectTransform& target, const engine::Camera* camera);
  void Hide();

  bool visible() const { return _visible; }
  // The screen rectangle drawn last, in pixels.
  const engine::Rect& lastRect() const { return _lastRect; }
  // The bar thickness on a screen `screenHeight` pixels high.
  static float BarThickness(float screenHeight);
  // The bars: bottom, top, left, right.
  engine::ui::RectTransform* bar(int index) const { return _bars[static_cast<std::size_t>(index)].Get(); }
  // The control the frame surrounds while visible, else null.
  engine::GameObject* target() const { return _visible ? _target.Get() : nullptr; }

 private:
  void Build();
  // The target's world corners, cut to the drawn sprite when it keeps its aspect.
  static void GetFrameCorners(const engine::ui::RectTransform& target, std::array<glm::vec3, 4>& corners);
  // Tells the screen view which control the frame surrounds (null: none), through the
  // engine-side marker on the frame's own object.
  void MarkTarget(engine::GameObject* target);

  std::array<glm::vec3, 4> _corners{};
  std::array<engine::Ref<engine::ui::RectTransform>, 4> _bars;
  engine::Ref<engine::GameObject> _root;
  engine::Ref<engine::GameObject> _target;
  engine::Ref<engine::ui::FocusFrameMarker> _marker;
  engine::Rect _lastRect{};
  bool _visible = false;
};

}  // namespace tarn
