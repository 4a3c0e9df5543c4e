#pragma once

#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/device/DeviceExtras.h"
#include "engine/json/Fields.h"

namespace tarn::engine {

// A recorded set of shader variants and pipeline states, tagged with the graphics
// API and the platform it was recorded on, that can be pre-compiled ("warmed up")
// a few states at a time. Headless the warm-up is a counter. The recorded values
// are a JSON record, so collections can be authored in assets.
struct GraphicsStateCollection {
  std::string name;
  GraphicsDeviceType graphicsDeviceType = GraphicsDeviceType::Vulkan;
  RuntimePlatform runtimePlatform = RuntimePlatform::LinuxPlayer;
  int totalGraphicsStateCount = 0;
  int variantCount = 0;  // shader variants
  TARN_FIELDS(name, graphicsDeviceType, runtimePlatform, totalGraphicsStateCount, variantCount)

  // States compiled so far; never above the total.
  int completedWarmupCount() const { return completed_; }
  bool isWarmedUp() const { return completed_ >= totalGraphicsStateCount; }
  // Compiles the next `count` states (fewer at the end); returns how many it did.
  int WarmUpProgressively(int count);
  // Compiles every remaining state.
  void WarmUp() { WarmUpProgressively(totalGraphicsStateCount - completed_); }
  int warmUpCallCount() const { return calls_; }
  // Whether it was recorded for the device's current graphics API and platform.
  bool MatchesCurrentDevice() const;

 private:
  int completed_ = 0;
  int calls_ = 0;
};

using GraphicsStateCollectionPtr = std::shared_ptr<GraphicsStateCollection>;

}  // namespace tarn::engine
