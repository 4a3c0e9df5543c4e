/*
 * Keeps one frame's duration and hands it out in steps: the frame loop reports a frame, a capture
 * takes a snapshot of it, and queries read that snapshot. A frame reported after the capture stays
 * unseen until the next capture.
 */
#include "engine/device/FrameTiming.h"

#include <algorithm>

#include "engine/core/Application.h"

namespace tarn::engine {

FrameTimingData& FrameTimingManager::Data() { return Statics<FrameTimingData>(); }

void FrameTimingManager::RecordFrame(std::int64_t frame, double milliseconds) {
  FrameTimingData& d = Data();
  d.lastFrame = frame;
  // With a fixed time of 16.0, a measured 23.4 is stored as 16.0.
  d.lastFrameMilliseconds = d.fixedFrameMilliseconds.value_or(milliseconds);
}

void FrameTimingManager::CaptureFrameTimings() {
  FrameTimingData& d = Data();
  if (!d.supported || d.lastFrame == 0) {
    // Dropping the old record makes the next query return 0 instead of a stale frame.
    d.captured.reset();
    return;
  }
  FrameTiming timing;
  timing.cpuFrameTime = d.lastFrameMilliseconds;
  timing.cpuMainThreadFrameTime = d.lastFrameMilliseconds;
  d.captured = timing;
}

std::uint32_t FrameTimingManager::GetLatestTimings(std::uint32_t numFrames, std::span<FrameTiming> timings) {
  const FrameTimingData& d = Data();
  if (!d.supported || !d.captured || numFrames == 0 || timings.empty()) return 0;
  // Headless keeps one record: the last finished frame's.
  timings[0] = *d.captured;
  return 1;
}

}  // namespace tarn::engine
