#include <gtest/gtest.h>

#include <array>

#include "engine/device/FrameTiming.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test {
namespace {

using engine::FrameTiming;
using engine::FrameTimingManager;

class FrameTimingTest : public AppFixture {
 protected:
  // What a capture gives now, as the timing overlay asks for it.
  std::uint32_t Latest(FrameTiming& out) {
    FrameTimingManager::CaptureFrameTimings();
    std::array<FrameTiming, 1> one{};
    const std::uint32_t n = FrameTimingManager::GetLatestTimings(1, one);
    out = one[0];
    return n;
  }
};

TEST_F(FrameTimingTest, TheLastFrameIsMeasuredAsItsCpuAndMainThreadTime) {
  FrameTiming t;
  EXPECT_EQ(Latest(t), 0U) << "no frame has finished yet";
  Tick();
  ASSERT_EQ(Latest(t), 1U);
  EXPECT_GT(t.cpuFrameTime, 0.0);
  EXPECT_LT(t.cpuFrameTime, 60000.0);
  EXPECT_EQ(t.cpuMainThreadFrameTime, t.cpuFrameTime);
  EXPECT_EQ(t.cpuMainThreadPresentWaitTime, 0.0);
  EXPECT_EQ(t.gpuFrameTime, 0.0);

  // A steady device: every frame takes what it says. A capture keeps its record until
  // the next capture.
  FrameTimingManager::Data().fixedFrameMilliseconds = 16.5;
  Tick();
  ASSERT_EQ(Latest(t), 1U);
  EXPECT_EQ(t.cpuFrameTime, 16.5);
  std::array<FrameTiming, 4> many{};
  EXPECT_EQ(FrameTimingManager::GetLatestTimings(4, many), 1U) << "headless keeps one record";
  EXPECT_EQ(FrameTimingManager::GetLatestTimings(0, many), 0U);
  EXPECT_EQ(FrameTimingManager::GetLatestTimings(1, std::span<FrameTiming>()), 0U);
}

TEST_F(FrameTimingTest, ADeviceWithoutTimingsGivesNone) {
  FrameTimingManager::Data().supported = false;
  EXPECT_FALSE(FrameTimingManager::IsFeatureEnabled());
  Frames(3);
  FrameTiming t;
  EXPECT_EQ(Latest(t), 0U);
}

}  // namespace
}  // namespace tarn::test
