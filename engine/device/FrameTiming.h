#pragma once

// Frame timings as a device's graphics driver reports them. Headless there is no
// graphics card: a record gives the last finished frame's measured (wall-clock) time
// as its CPU frame and main-thread times, and 0 for the present wait and the GPU.

#include <cstdint>
#include <optional>
#include <span>

namespace tarn::engine {

// One frame's timings, in milliseconds.
struct FrameTiming {
  double cpuFrameTime = 0.0;
  double cpuMainThreadFrameTime = 0.0;
  double cpuMainThreadPresentWaitTime = 0.0;
  double gpuFrameTime = 0.0;
};

// What the device offers; tests and the runner fill it in.
struct FrameTimingData {
  // A device whose driver gives no timings: captures find none.
  bool supported = true;
  // Every frame measures this long instead of its wall-clock time (a test's steady
  // device); none: measured.
  std::optional<double> fixedFrameMilliseconds;
  // Kept by the frame loop and the captures.
  double lastFrameMilliseconds = 0.0;
  std::int64_t lastFrame = 0;  // the frame lastFrameMilliseconds belongs to; 0: none yet
  std::optional<FrameTiming> captured;
};

class FrameTimingManager {
 public:
  static FrameTimingData& Data();
  static bool IsFeatureEnabled() { return Data().supported; }

  // Takes the timings of the last finished frame, for GetLatestTimings.
  static void CaptureFrameTimings();
  // Copies up to `numFrames` of the captured records, newest first, into `timings`
  // (at most its size); returns how many were copied: 0 on a device without timings
  // or before a frame has finished.
  static std::uint32_t GetLatestTimings(std::uint32_t numFrames, std::span<FrameTiming> timings);

  // The frame loop reports each frame's measured duration.
  static void RecordFrame(std::int64_t frame, double milliseconds);
};

}  // namespace tarn::engine
