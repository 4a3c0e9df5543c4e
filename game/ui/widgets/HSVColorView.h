#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/PersistentEvent.h"
#include "engine/ui/Slider.h"
#include "game/ui/widgets/GradientGraphic.h"

namespace tarn {

// The garage's colour picker: hue, saturation and value sliders, and two bars that
// preview what the saturation and value sliders would give.
class HSVColorView : public engine::Component {
 public:
  engine::Event<float> HueChanged;
  engine::Event<float> SaturationChanged;
  engine::Event<float> ValueChanged;
  engine::Event<float> AlphaChanged;

  engine::Ref<engine::ui::Slider> m_hueSlider;
  engine::Ref<engine::ui::Slider> m_saturationSlider;
  engine::Ref<engine::ui::Slider> m_valueSlider;
  engine::Ref<GradientGraphic> m_saturationGradient;
  engine::Ref<GradientGraphic> m_valueGradient;
  engine::ui::PersistentEvent<engine::Color> m_colorChanged;
  engine::Color m_localColor = engine::Color::white();
  float m_hue = 0.0F;
  float m_saturation = 0.0F;
  float m_value = 0.0F;
  bool m_isSGradientDirty = false;
  bool m_isVGradientDirty = false;

  // Subscribers add and remove their listeners here.
  engine::ui::PersistentEvent<engine::Color>& ColorChanged() { return m_colorChanged; }

  const engine::Color& Color() const { return m_localColor; }
  float Hue() const { return m_hue; }
  float Saturation() const { return m_saturation; }
  float Value() const { return m_value; }

  // Shows a colour without telling anyone (the screens show the car's current one).
  void SetColorWithoutNotify(const engine::Color& color);
  // As SetColorWithoutNotify, but the sliders' other listeners hear the moves.
  void SetColor(const engine::Color& color);
  void SetHue(float hue);
  void SetSaturation(float saturation);
  void SetValue(float value);
  void OnAlphaChanged(float alpha);

  // The sliders' listeners.
  void OnHueChanged(float value);
  void OnSaturationChanged(float value);
  void OnValueChanged(float value);

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void ApplyHSV(const engine::Color& color, bool notifySliders);
  void UpdateColor();
  void RaiseColorChanged();

  std::uint64_t _hueListener = 0;
  std::uint64_t _saturationListener = 0;
  std::uint64_t _valueListener = 0;
  engine::Ref<engine::ui::Slider> _listenedHue, _listenedSaturation, _listenedValue;
};

}  // namespace tarn
