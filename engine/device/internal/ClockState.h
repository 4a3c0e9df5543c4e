#pragma once

// What the clock and the calendar values share: the clock's state in its application
// and the zone offset the local values read.

#include <cmath>
#include <cstdint>

#include "engine/core/Application.h"
#include "engine/device/Clock.h"

namespace tarn::engine::clock_detail {

inline constexpr int kMaxOffsetMinutes = 14 * 60;

struct ClockStatics {
  std::int64_t startUtcTicks = Clock::DefaultStartUtc().Ticks();  // the wall clock at anchorRealtime
  double anchorRealtime = 0.0;
  int offsetMinutes = 0;
};

// 0 with no current application: values made outside one read as UTC.
inline int CurrentOffsetMinutes() {
  Application* app = Application::Current();
  return app ? app->State<ClockStatics>().offsetMinutes : 0;
}

inline std::int64_t OffsetTicks() { return CurrentOffsetMinutes() * TimeSpan::TicksPerMinute; }

inline std::int64_t RealtimeTicks(double seconds) {
  return std::llround(seconds * static_cast<double>(TimeSpan::TicksPerSecond));
}

}  // namespace tarn::engine::clock_detail
