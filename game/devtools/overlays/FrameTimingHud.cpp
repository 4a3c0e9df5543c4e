/*
 * Gathers frame timings over a window of time and draws them as a table of text. Update feeds the
 * newest timing into running statistics; when the window is full, Snapshot turns them into strings
 * and StartWindow clears them for the next one. OnGUI reads the stored strings and not the
 * statistics, so the figures on screen hold still between snapshots.
 */
#include "game/devtools/overlays/FrameTimingHud.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/device/FrameTiming.h"
#include "engine/text/Format.h"
#include "engine/ui/Gui.h"

namespace tarn {

namespace {

constexpr float kInset = 8.0F;     // pixels from the screen's edge
constexpr float kPadding = 10.0F;  // pixels inside the table
constexpr float kFontShare = 0.022F;

// Turns milliseconds per frame into frames per second: 20 ms gives 50. A duration of zero or less
// gives 0 instead of a division by zero.
double Inverse(double ms) { return ms > 0.0 ? 1000.0 / ms : 0.0; }

}  // namespace

// Min starts at the largest double and Max at its negative, so the first sample replaces both.
void FrameTimingHud::Stat::Add(double v) {
  Sum += v;
  Min = std::min(Min, v);
  Max = std::max(Max, v);
  ++N;
}

void FrameTimingHud::Awake() { StartWindow(); }

void FrameTimingHud::StartWindow() {
  for (Stat* stat : {&_fps, &_frame, &_cpuMain, &_present, &_gpu}) stat->Reset();
  _windowTimer = 0.0F;
}

void FrameTimingHud::Update() {
  engine::FrameTimingManager::CaptureFrameTimings();
  engine::FrameTiming timing;
  // A frame without a timing leaves before the timer moves, so a window that reaches Snapshot
  // holds at least one sample.
  if (engine::FrameTimingManager::GetLatestTimings(1, std::span<engine::FrameTiming>(&timing, 1)) == 0)
    return;
  _frame.Add(timing.cpuFrameTime);
  _cpuMain.Add(timing.cpuMainThreadFrameTime);
  _present.Add(timing.cpuMainThreadPresentWaitTime);
  _gpu.Add(timing.gpuFrameTime);
  _windowTimer += engine::Time::unscaledDeltaTime();
  if (_windowTimer < windowSeconds) return;
  Snapshot();
  StartWindow();
}

void FrameTimingHud::Snapshot() {
  _avg[0] = engine::FormatF(Inverse(_frame.Avg()), 1);
  // The slowest rate comes from the longest frame, so minimum and maximum swap places. Frames of
  // 10, 20 and 30 ms give an average of 50.0, a minimum of 33.3 and a maximum of 100.0; the
  // average is the inverse of the mean time, not the mean of the rates.
  _min[0] = engine::FormatF(Inverse(_frame.SafeMax()), 1);
  _max[0] = engine::FormatF(Inverse(_frame.SafeMin()), 1);
  const Stat* rows[] = {&_frame, &_cpuMain, &_present, &_gpu};
  // Row 0 is the rate, so the times go one place further on; their order must match Labels.
  for (std::size_t i = 0; i < 4; ++i) {
    _avg[i + 1] = engine::FormatF(rows[i]->Avg(), 2);
    _min[i + 1] = engine::FormatF(rows[i]->SafeMin(), 2);
    _max[i + 1] = engine::FormatF(rows[i]->SafeMax(), 2);
  }
  _hasData = true;
}

// Runs once, from the first OnGUI, so the font keeps the size that fitted the screen then: a
// height of 1080 gives 23.76, rounded to 24.
void FrameTimingHud::MakeStyles() {
  // Halves round to even, as the engine's rounding does.
  const int size =
      static_cast<int>(std::nearbyint(static_cast<float>(engine::Screen::height()) * kFontShare));
  const std::string fonts[] = {"Consolas", "Courier New", "monospace"};
  _left.font = engine::ui::CreateDynamicFontFromOSFont(fonts, size);
  _left.fontSize = size;
  _left.alignment = engine::ui::TextAnchor::UpperLeft;
  _left.normal.textColor = engine::Color::white();
  _left.richText = false;
  // Copied once the left style is complete, so that the two differ in alignment alone.
  _right = _left;
  _right.alignment = engine::ui::TextAnchor::UpperRight;
  _bgTex = std::make_shared<engine::Texture2D>(1, 1);
  _bgTex->SetPixel(0, 0, engine::Color(0.0F, 0.0F, 0.0F, 0.75F));
  _bgTex->Apply();
  _bg.normal.background = _bgTex;
  stylesMade_ = true;
}

// Measures with the styles, so MakeStyles must have run. Six lines are the header and five rows,
// and each 20 is kPadding on both sides. With labels 150 wide and values 100, the table is 470
// wide and a right-hand corner on a 1920 screen puts x at 1442. A corner outside 1 to 3 means top
// left.
engine::Rect FrameTimingHud::TableRect(float screenWidth, float screenHeight) const {
  const float line = _left.CalcSize("Ag").y;
  const float labels = _left.CalcSize("Frame Time  ").x;
  const float values = _right.CalcSize("99999.99").x;
  const float width = labels + 20.0F + 3.0F * values;
  const float height = line * 6.0F + 20.0F;
  const float x = corner == 1 || corner == 3 ? screenWidth - width - kInset : kInset;
  const float y = corner == 2 || corner == 3 ? screenHeight - height - kInset : kInset;
  return {x, y, width, height};
}

void FrameTimingHud::OnGUI() {
  using engine::ui::Gui;
  if (!stylesMade_) MakeStyles();
  const float line = _left.CalcSize("Ag").y;
  if (!_hasData) {
    Gui::Box({kInset, kInset, 220.0F, line + 20.0F}, "", _bg);
    // 18 is kInset plus kPadding; this box stays at the top left whatever the corner.
    Gui::Label({18.0F, 18.0F, 200.0F, line}, Collecting, _left);
    return;
  }
  const engine::Rect table =
      TableRect(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
  // These sample strings must stay the same as in TableRect, or the columns no longer fit the box.
  const float labels = _left.CalcSize("Frame Time  ").x;
  const float values = _right.CalcSize("99999.99").x;
  Gui::Box(table, "", _bg);
  const float left = table.x + kPadding;
  const float columns = left + labels;
  float y = table.y + kPadding;
  const char* header[] = {"avg", "min", "max"};
  for (int c = 0; c < 3; ++c)
    Gui::Label({columns + values * static_cast<float>(c), y, values, line}, header[c], _right);
  for (std::size_t row = 0; row < Labels.size(); ++row) {
    // Moves down before drawing, because the header holds the first line.
    y += line;
    Gui::Label({left, y, labels, line}, Labels[row], _left);
    Gui::Label({columns, y, values, line}, _avg[row], _right);
    Gui::Label({columns + values, y, values, line}, _min[row], _right);
    Gui::Label({columns + 2.0F * values, y, values, line}, _max[row], _right);
  }
}

}  // namespace tarn
