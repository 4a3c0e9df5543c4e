/*
 * Maps the screen's aspect linearly onto the scaler's match value, with the lower aspect at 0 and
 * the higher at 1.
 */
#include "game/ui/widgets/CanvasScaleToAspectFitter.h"

#include "engine/device/Device.h"
#include "engine/math/Math.h"

namespace tarn {

void CanvasScaleToAspectFitter::Awake() {
  if (!m_scaler) m_scaler = gameObject()->GetComponent<engine::ui::CanvasScaler>();
}

void CanvasScaleToAspectFitter::OnEnable() {
  engine::ui::CanvasScaler* scaler = m_scaler.Get();
  if (scaler == nullptr) return;
  const float aspect =
      static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
  const float lo = m_lowerAspect.x / m_lowerAspect.y;
  const float hi = m_higherAspect.x / m_higherAspect.y;
  // With the default aspects lo is 2.33 and hi 1.33, so a 16:9 screen gives (1.78 - 2.33) / -1,
  // about 0.56.
  const float t = lo == hi ? 0.0F : (aspect - lo) / (hi - lo);
  scaler->SetMatchWidthOrHeight(engine::Clamp01(t));
}

}  // namespace tarn
