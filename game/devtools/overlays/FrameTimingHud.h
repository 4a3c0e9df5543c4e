#pragma once

// A small table of frame timings (frames per second, frame time, main-thread time,
// present wait and GPU time, each as average, minimum and maximum over a window of
// real time), drawn with the immediate-mode interface in one corner of the screen.
// A frame costs a few additions; the texts are made once per window.

#include <array>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/GuiDrawer.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/GuiStyle.h"

namespace tarn {

class FrameTimingHud : public engine::Component, public engine::IGuiDrawer {
 public:
  static constexpr std::array<std::string_view, 5> Labels{"FPS", "Frame Time", "CPU Main", "CPU Present",
                                                          "GPU Frame"};
  static constexpr const char* Collecting = "collecting\xE2\x80\xA6";

  struct Stat {
    double Sum = 0.0;
    double Min = std::numeric_limits<double>::max();
    double Max = -std::numeric_limits<double>::max();
    int N = 0;
    void Add(double v);
    void Reset() { *this = Stat{}; }
    double Avg() const { return N > 0 ? Sum / N : 0.0; }
    double SafeMin() const { return N > 0 ? Min : 0.0; }
    double SafeMax() const { return N > 0 ? Max : 0.0; }
  };

  float windowSeconds = 1.0F;  // s of real time
  int corner = 0;              // 0 top left, 1 top right, 2 bottom left, 3 bottom right

  void Awake() override;
  void Update() override;
  void OnGUI() override;

  bool hasData() const { return _hasData; }
  const std::array<std::string, 5>& averages() const { return _avg; }
  const std::array<std::string, 5>& minima() const { return _min; }
  const std::array<std::string, 5>& maxima() const { return _max; }
  // Where the table sits on a screen of that size, once there is data.
  engine::Rect TableRect(float screenWidth, float screenHeight) const;

 private:
  void StartWindow();
  void Snapshot();
  void MakeStyles();

  Stat _fps, _frame, _cpuMain, _present, _gpu;
  float _windowTimer = 0.0F;
  std::array<std::string, 5> _avg, _min, _max;
  bool _hasData = false;
  engine::ui::GuiStyle _left, _right, _bg;
  engine::Texture2DPtr _bgTex;  // goes with the component
  bool stylesMade_ = false;
};

}  // namespace tarn
