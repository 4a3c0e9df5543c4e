/*
 * Shows an averaged frame rate, coloured by how close it comes to the screen's refresh rate.
 * Update collects unscaled frame times until m_refreshRate seconds have passed, then writes one
 * figure and starts a new batch.
 */
#include "game/devtools/overlays/FPSText.h"

#include <cmath>
#include <numeric>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/device/Device.h"
#include "engine/text/Format.h"
#include "engine/ui/Text.h"

namespace tarn {

engine::Gradient FPSText::DefaultGradient() {
  engine::Gradient gradient;
  gradient.SetKeys({{engine::Color(1.0F, 0.0F, 0.0F, 1.0F), 0.0F},
                    {engine::Color(1.0F, 1.0F, 0.0F, 1.0F), 0.5F},
                    {engine::Color(0.0F, 1.0F, 0.0F, 1.0F), 1.0F}},
                   {{1.0F, 0.0F}, {1.0F, 1.0F}});
  return gradient;
}

void FPSText::Awake() {
  m_frameTimings.reserve(static_cast<std::size_t>(1.0F / m_refreshRate) + 30);
  // A root object survives loads itself; a part of one goes with its root.
  if (transform()->parent() == nullptr) engine::DontDestroyOnLoad(gameObject());
}

void FPSText::Update() {
  const float frame = engine::Time::unscaledDeltaTime();
  m_frameTimings.push_back(frame);
  m_counter += frame;
  if (m_counter < m_refreshRate) return;
  // Carries the overshoot into the next interval: with 0.5, a counter of 0.62 restarts at 0.12.
  m_counter = std::fmod(m_counter, m_refreshRate);
  const float total = std::accumulate(m_frameTimings.begin(), m_frameTimings.end(), 0.0F);
  // Frames divided by their total time, so long frames weigh by their length.
  const float fps = total > 0.0F ? static_cast<float>(m_frameTimings.size()) / total : 0.0F;
  m_frameTimings.clear();
  engine::ui::Text* text = m_text.Get();
  if (text == nullptr) return;
  text->SetText(engine::FormatString(m_format, fps));
  const int hz = engine::Screen::currentResolution().refreshRate;
  // At 60 Hz, 30 frames a second evaluates at 0.5, yellow; an unknown refresh rate gives 0, red.
  text->SetColor(m_colorGradient.Evaluate(hz > 0 ? fps / static_cast<float>(hz) : 0.0F));
}

}  // namespace tarn
