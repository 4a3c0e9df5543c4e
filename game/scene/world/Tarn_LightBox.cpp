/*
 * Scales the colour each frame and writes it to two material properties, each checked against its
 * own last written value. Start disables the component without a renderer, even if a material was
 * assigned.
 */
#include "game/scene/world/Tarn_LightBox.h"

#include "engine/render/Renderer.h"

namespace tarn {

namespace {

bool Differs(const engine::Color& a, const engine::Color& b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da >= Tarn_LightBox::ChangeThreshold;
}

}  // namespace

void Tarn_LightBox::Start() {
  engine::Renderer* renderer = boxRenderer.Get();
  if (renderer == nullptr) {
    SetEnabled(false);
    return;
  }
  if (!material) material = renderer->material();
}

void Tarn_LightBox::Update() {
  if (!material) return;
  const engine::Color lit = color * intensity;
  if (Differs(lit, prevBaseColor)) {
    material->SetColor(BaseColorProperty, lit);
    // Remembering the last written colour, not the last frame's, lets a slow fade add up until it
    // passes the threshold.
    prevBaseColor = lit;
  }
  if (Differs(lit, prevEmissionColor)) {
    material->SetColor(EmissionColorProperty, lit);
    prevEmissionColor = lit;
  }
}

}  // namespace tarn
