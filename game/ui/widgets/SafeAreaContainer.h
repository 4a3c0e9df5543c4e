#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

namespace tarn {

// A panel that anchors itself to the screen's safe area (on either axis or both).
class SafeAreaContainer : public engine::Component {
 public:
  bool ignoreX = false;
  bool ignoreY = false;
  engine::Ref<engine::ui::RectTransform> container;
  engine::Rect lastSafeArea{};

  // The safe area in the world, through the main camera at depth 0 (zero without a
  // main camera).
  static glm::vec3 MinSafeAreaWorld();
  static glm::vec3 MaxSafeAreaWorld();
  static glm::vec3 CenterSafeAreaWorld();
  static float left() { return MinSafeAreaWorld().x; }
  static float bottom() { return MinSafeAreaWorld().y; }
  static float right() { return MaxSafeAreaWorld().x; }
  static float top() { return MaxSafeAreaWorld().y; }
  // In screen pixels.
  static engine::Rect SafeArea();

  // Anchors `rect` to the current (or the given) safe area; its offsets stay.
  static void Refresh(engine::ui::RectTransform& rect, bool ignoreX, bool ignoreY);
  static void Refresh(const engine::Rect& safeArea, engine::ui::RectTransform& rect, bool ignoreX,
                      bool ignoreY);

  void Awake() override;
  void Update() override;

 private:
  void Apply();
};

}  // namespace tarn
