/*
 * Mixes a body colour's channels into an opaque tint: pure red (1, 0, 0) gives (0.75, 0.25, 0).
 */
#include "game/base/ColorExtensions.h"

namespace tarn {

engine::Color ColorExtensions::GetFreshnelColor(const engine::Color& bodyColor) {
  const float r = bodyColor.r;
  const float g = bodyColor.g;
  const float b = bodyColor.b;
  return {r + (b - r) / 4.0F, g + (r - g) / 4.0F, b + (g - b) / 4.0F, 1.0F};
}

}  // namespace tarn
