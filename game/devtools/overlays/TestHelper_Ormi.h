#pragma once

// The testers' on-screen overlay: a draggable button with the frame rate; open, the
// scene, the time since it loaded and since start, the frame rate (red below 15, orange
// below 50) and a time-scale slider (0 to 6, half steps of scale, 0 pauses). It collects
// every error, assertion and exception the game logs: "-- " and the first line, then up
// to three further lines (" > ", a multi-line message's next lines, which for an
// exception are its nested causes; the log carries no stack trace), shown in a
// full-screen log and copied to the clipboard. The collected text keeps the newest
// MaxEntries errors; errorsCount counts every one. Made on demand by the hidden menu.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "engine/core/Debug.h"
#include "engine/core/Event.h"
#include "engine/core/GuiDrawer.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/GuiStyle.h"

namespace tarn::engine::ui {
class EventSystem;
}

namespace tarn {

class TestHelper_Ormi : public engine::Component, public engine::IGuiDrawer {
 public:
  static constexpr std::size_t MaxEntries = 500;
  static constexpr int TraceLines = 3;
  static constexpr const char* ObjectName = "Test Helper";

  // The one overlay, or null before the first SetActive.
  static TestHelper_Ormi* Instance();
  static bool IsActive();
  // Makes the overlay on first use (kept across loads), then switches it on or off.
  static void SetActive(bool isActive);

  engine::Rect mainBtnRect;
  engine::Rect systemInfoRect;
  engine::Rect errorContentRect;
  glm::vec2 scrollPosition{0.0F};
  bool open = true;
  bool openErrorsLog = false;
  bool drag = false;
  glm::vec2 startTouch{0.0F};
  int errorsCount = 0;
  std::string errorContent;
  int additionalLine = 0;
  int maxLogLineCount = 55;
  int lastFPS = 0;
  float nextUpdateTime = 0.0F;  // s of real time
  std::string totalSystemInfo;
  engine::Ref<engine::ui::EventSystem> eventSystem;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnGUI() override;

  // The collected text, oldest kept entry first.
  std::string errorsList() const;
  void HandleLog(engine::LogType type, const std::string& text);

  // "<color=red>" below 15 FPS, "<color=orange>" from 15 to 49, else nothing.
  static std::string_view FpsColor(int fps);
  // The time scale a slider position gives: its whole part times 0.5.
  static float TimeScaleForSlider(float value);
  // The information text.
  static std::string SystemInfo(std::string_view scene, float sinceLoad, double sinceStart, int fps);

 private:
  struct Entry {
    std::string text;
    int extraLines = 0;  // display lines its wrapping adds
  };
  void Refresh();
  void Drag();
  void OpenLog();
  void CloseLog();

  std::deque<Entry> entries_;
  engine::Subscription logSubscription_;
  engine::ui::GuiStyle btnStyle_;
  engine::ui::GuiStyle labelStyle_;
  bool stylesMade_ = false;
};

}  // namespace tarn
