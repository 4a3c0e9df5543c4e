#pragma once

// What the car HUD's files share: showing an object and tinting an image that may be unset.

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"

namespace tarn::car_ui_detail {

inline void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* go = object.Get()) go->SetActive(shown);
}

inline void Tint(engine::ui::Image* image, const engine::Color& colour) {
  if (image != nullptr) image->SetColor(colour);
}

}  // namespace tarn::car_ui_detail
