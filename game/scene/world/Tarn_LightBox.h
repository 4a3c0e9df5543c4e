#pragma once

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

namespace tarn::engine {
class Renderer;
}

namespace tarn {

// The lamp of a traffic car: its material glows `color` scaled by `intensity`, which
// the traffic signals set (0 is off). A colour is written only when it changed, so a
// steady lamp costs nothing.
class Tarn_LightBox : public engine::Component {
 public:
  static constexpr const char* BaseColorProperty = "_BaseColor";
  static constexpr const char* EmissionColorProperty = "_EmissionColor";
  static constexpr float ChangeThreshold = 1e-10f;  // squared colour difference that counts as a change

  float intensity = 0.0f;
  engine::Color color = engine::Color::white();
  engine::Ref<engine::Renderer> boxRenderer;
  engine::MaterialPtr material;  // the renderer's own copy when empty
  engine::Color prevBaseColor;
  engine::Color prevEmissionColor;

  void Start() override;
  void Update() override;
};

}  // namespace tarn
