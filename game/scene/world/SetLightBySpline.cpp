#include "game/scene/world/SetLightBySpline.h"

#include <cmath>

#include "engine/render/Light.h"

namespace tarn {

void SetLightBySpline::SetLightBySplineLine() {
  // An empty list or a path of no length has no spacing to divide.
  if (!creator || lights.empty() || !(creator->Length() > 0.0f) || !std::isfinite(startOffset)) return;
  const float length = creator->Length();
  const float spacing = (length - startOffset) / static_cast<float>(lights.size());
  for (std::size_t i = 0; i < lights.size(); ++i) {
    engine::Light* light = lights[i].Get();
    if (light == nullptr) continue;
    // Wrapped by hand: an open path would hold a distance past its end at the end.
    const float distance = std::fmod(startOffset + spacing * static_cast<float>(i), length);
    light->transform()->SetPosition(creator->PointAtDistance(distance < 0.0f ? distance + length : distance));
  }
}

}  // namespace tarn
