#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace tarn {

// Scales a background so it covers (or fits into) its parent, keeping its aspect.
class BackgroundAspectCover : public engine::Component {
 public:
  enum class FitMode { Cover = 0, Contain = 1 };

  FitMode m_mode = FitMode::Cover;
  glm::vec2 m_referenceSize{1920.0F, 1080.0F};  // the image's design size
  bool m_useSpriteSize = false;
  float m_extraScale = 1.0F;
  bool m_centerInParent = true;
  engine::Ref<engine::ui::RectTransform> m_rect;
  engine::Ref<engine::ui::RectTransform> m_parent;
  engine::Ref<engine::ui::Image> m_image;  // may be empty
  glm::vec2 m_lastParentSize{0.0F};
  glm::vec2 m_lastReferenceSize{0.0F};

  void Fit();
  // The object moved to another parent.
  void OnTransformParentChanged();

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void Cache();
  glm::vec2 ReferenceSize() const;

  const engine::Transform* _cachedParent = nullptr;
};

}  // namespace tarn
