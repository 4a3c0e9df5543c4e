/*
 * Keeps hue, saturation and value in step with three sliders and turns them into one RGB colour.
 * Slider moves come in through the On...Changed listeners, calls from code through the setters;
 * both store the component, mark the stale bars, rebuild the colour and raise the events.
 * LateUpdate repaints the marked bars. A listener that finds its component already stored returns
 * at once, which is what stops a setter and its slider from answering each other.
 */
#include "game/ui/widgets/HSVColorView.h"

#include "engine/math/Math.h"
#include "game/core/data/Utils.h"

namespace tarn {

namespace {
// Below this a new hue would be invisible (grey or black), so the slider is lifted.
constexpr float kVisibleThreshold = 0.05F;
}  // namespace

void HSVColorView::OnEnable() {
  engine::ui::Slider* hue = m_hueSlider.Get();
  engine::ui::Slider* saturation = m_saturationSlider.Get();
  engine::ui::Slider* value = m_valueSlider.Get();
  if (hue != nullptr) {
    // The slider subscribed to is remembered, so OnDisable removes the listener from that one even
    // if the field is changed later.
    _listenedHue = hue;
    _hueListener = hue->onValueChanged.AddListener([this](float v) { OnHueChanged(v); });
    // The sliders' positions are the starting point; they are read here without raising events.
    m_hue = hue->value();
  }
  if (saturation != nullptr) {
    _listenedSaturation = saturation;
    _saturationListener = saturation->onValueChanged.AddListener([this](float v) { OnSaturationChanged(v); });
    m_saturation = saturation->value();
  }
  if (value != nullptr) {
    _listenedValue = value;
    _valueListener = value->onValueChanged.AddListener([this](float v) { OnValueChanged(v); });
    m_value = value->value();
  }
  UpdateColor();
  m_isSGradientDirty = true;
  m_isVGradientDirty = true;
  // Value 0 is black at any hue and saturation, so this end is set once and LateUpdate repaints
  // just the other.
  if (GradientGraphic* bar = m_valueGradient.Get()) bar->SetLeftColor(engine::Color::black());
}

void HSVColorView::OnDisable() {
  if (engine::ui::Slider* s = _listenedHue.Get()) s->onValueChanged.RemoveListener(_hueListener);
  if (engine::ui::Slider* s = _listenedSaturation.Get())
    s->onValueChanged.RemoveListener(_saturationListener);
  if (engine::ui::Slider* s = _listenedValue.Get()) s->onValueChanged.RemoveListener(_valueListener);
  _listenedHue.Reset();
  _listenedSaturation.Reset();
  _listenedValue.Reset();
}

// Any number of changes in a frame redraw each bar once.
void HSVColorView::LateUpdate() {
  if (m_isSGradientDirty) {
    if (GradientGraphic* bar = m_saturationGradient.Get()) {
      // The bar spans saturation 0 to 1 at the current hue and value, so a saturation change
      // leaves it valid. Hue 0 and value 0.5 run from grey (0.5, 0.5, 0.5) to dark red (0.5, 0,
      // 0).
      bar->SetLeftColor(engine::Color::HSVToRGB(m_hue, 0.0F, m_value));
      bar->SetRightColor(engine::Color::HSVToRGB(m_hue, 1.0F, m_value));
    }
    m_isSGradientDirty = false;
  }
  // This bar shows full value at its right end, so it depends on hue and saturation but not on the
  // current value.
  if (m_isVGradientDirty) {
    if (GradientGraphic* bar = m_valueGradient.Get())
      bar->SetRightColor(engine::Color::HSVToRGB(m_hue, m_saturation, 1.0F));
    m_isVGradientDirty = false;
  }
}

void HSVColorView::UpdateColor() {
  const engine::Color rgb = engine::Color::HSVToRGB(m_hue, m_saturation, m_value);
  // Copied channel by channel to keep the alpha, which the HSV components do not carry.
  m_localColor.r = rgb.r;
  m_localColor.g = rgb.g;
  m_localColor.b = rgb.b;
}

void HSVColorView::RaiseColorChanged() { m_colorChanged.Invoke(m_localColor); }

void HSVColorView::OnHueChanged(float value) {
  if (value == m_hue) return;
  // Each lift runs that slider's own listener first, with its events.
  if (engine::ui::Slider* s = m_saturationSlider.Get(); s != nullptr && s->value() < kVisibleThreshold)
    s->SetValue(1.0F);
  if (engine::ui::Slider* s = m_valueSlider.Get(); s != nullptr && s->value() < kVisibleThreshold)
    s->SetValue(1.0F);
  // Stored after the lifts, so their events still carry the old hue. With saturation at 0.02,
  // subscribers first get the old hue at full saturation and then, from the lines below, the new
  // hue.
  m_hue = value;
  m_isSGradientDirty = true;
  m_isVGradientDirty = true;
  UpdateColor();
  HueChanged.Invoke(value);
  RaiseColorChanged();
}

void HSVColorView::OnSaturationChanged(float value) {
  if (value == m_saturation) return;
  m_saturation = value;
  m_isVGradientDirty = true;
  UpdateColor();
  SaturationChanged.Invoke(value);
  RaiseColorChanged();
}

void HSVColorView::OnValueChanged(float value) {
  if (value == m_value) return;
  m_value = value;
  m_isSGradientDirty = true;
  UpdateColor();
  ValueChanged.Invoke(value);
  RaiseColorChanged();
}

void HSVColorView::OnAlphaChanged(float alpha) {
  if (alpha == m_localColor.a) return;
  // Alpha has no part in the HSV conversion or the bars, so nothing is recomputed or marked.
  m_localColor.a = alpha;
  AlphaChanged.Invoke(alpha);
  RaiseColorChanged();
}

// The component is stored before the slider moves, so the slider's listener finds
// nothing to do and the events are raised once, here.
void HSVColorView::SetHue(float hue) {
  // Clamped before the comparison, so 1.2 while the hue is already 1 counts as no change.
  hue = engine::Clamp01(hue);
  if (hue == m_hue) return;
  m_hue = hue;
  if (engine::ui::Slider* s = m_hueSlider.Get()) s->SetValue(hue);
  m_isSGradientDirty = true;
  m_isVGradientDirty = true;
  UpdateColor();
  HueChanged.Invoke(hue);
  RaiseColorChanged();
}

void HSVColorView::SetSaturation(float saturation) {
  saturation = engine::Clamp01(saturation);
  if (saturation == m_saturation) return;
  m_saturation = saturation;
  if (engine::ui::Slider* s = m_saturationSlider.Get()) s->SetValue(saturation);
  m_isVGradientDirty = true;
  UpdateColor();
  SaturationChanged.Invoke(saturation);
  RaiseColorChanged();
}

void HSVColorView::SetValue(float value) {
  value = engine::Clamp01(value);
  if (value == m_value) return;
  m_value = value;
  if (engine::ui::Slider* s = m_valueSlider.Get()) s->SetValue(value);
  m_isSGradientDirty = true;
  UpdateColor();
  ValueChanged.Invoke(value);
  RaiseColorChanged();
}

void HSVColorView::ApplyHSV(const engine::Color& color, bool notifySliders) {
  // Writes all three components before any slider moves. With notifySliders the view's own
  // listeners then find equal values and return, so no lift happens and ColorChanged is not
  // raised.
  engine::Color::RGBToHSV(color, m_hue, m_saturation, m_value);
  auto move = [notifySliders](engine::ui::Slider* slider, float v) {
    if (slider == nullptr) return;
    notifySliders ? slider->SetValue(v) : slider->SetValueWithoutNotify(v);
  };
  move(m_hueSlider.Get(), m_hue);
  move(m_saturationSlider.Get(), m_saturation);
  move(m_valueSlider.Get(), m_value);
  // Taken as given instead of through UpdateColor, which brings the alpha along and avoids the
  // rounding of a trip through HSV.
  m_localColor = color;
  m_isSGradientDirty = true;
  m_isVGradientDirty = true;
}

void HSVColorView::SetColorWithoutNotify(const engine::Color& color) {
  if (ColorUtils::Approximately(color, m_localColor)) return;
  ApplyHSV(color, false);
}

void HSVColorView::SetColor(const engine::Color& color) {
  if (ColorUtils::Approximately(color, m_localColor)) return;
  ApplyHSV(color, true);
}

}  // namespace tarn
