#pragma once

// The frame rate in a text widget, ten times a second: the mean of the frames'
// real durations since the last refresh, written with m_format and coloured from red
// (0) through yellow (half the screen's refresh rate) to green (the refresh rate).

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/render/Gradient.h"

namespace tarn::engine::ui {
class Text;
}

namespace tarn {

class FPSText : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> m_text;
  float m_refreshRate = 0.1F;  // s
  std::string m_format = "{0:0.0}";
  engine::Gradient m_colorGradient = DefaultGradient();
  std::vector<float> m_frameTimings;  // s, real
  float m_counter = 0.0F;             // s

  static engine::Gradient DefaultGradient();

  void Awake() override;
  void Update() override;
};

}  // namespace tarn
