/*
 * Checks a set of small helpers with fixed numbers and hand-stepped frames: colour packing,
 * exponential decay, normalising, random draws, condition waits, cancellable tasks, a pool of
 * holders and a material property record. Pure arithmetic runs without an application, while
 * waits, tasks, random draws and pooled objects run inside a fixture that owns one. Waits and
 * coroutines that suspend go on only when the test advances frames, so the tests can assert the
 * pending and the finished state at exact points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/json/JsonUtility.h"
#include "game/core/data/MaterialPropertyInfo.h"
#include "game/core/data/TemporaryReferenceHolder.h"
#include "game/core/data/Utils.h"
#include "game/core/services/ActiveTime.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::Color;

// ---- colours ------------------------------------------------------------------

TEST(ColorUtilsTests, EncodeClampsAndRoundsHalfToEven) {
  struct Case {
    Color color;
    std::uint32_t packed;
  };
  // Red is the highest byte and alpha the lowest: 0x40BF0000 is red 0x40, green 0xBF, blue 0 and
  // alpha 0.
  const Case cases[] = {
      {{1.0F, 0.0F, 0.5F, 1.0F}, 0xFF0080FFU},    // 127.5 goes to the even 128
      {{2.0F, -1.0F, 0.5F, 7.0F}, 0xFF0080FFU},   // clamped first
      {{0.25F, 0.75F, 0.0F, 0.0F}, 0x40BF0000U},  // 63.75 -> 64, 191.25 -> 191
      {{0.0F, 0.0F, 0.0F, 0.0F}, 0x00000000U},   {{1.0F, 1.0F, 1.0F, 1.0F}, 0xFFFFFFFFU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.packed);
    EXPECT_EQ(static_cast<std::uint32_t>(ColorUtils::EncodeSDR_RGBA(c.color)), c.packed);
  }
}

TEST(ColorUtilsTests, DecodeScalesEachByteByOneStep) {
  // The packed form is passed as a signed 32-bit integer, so a red byte of 0xFF makes it negative.
  // Decoding must still give red 255 and must not let the sign spread into the channel.
  const Color c = ColorUtils::DecodeSDR_RGBA(static_cast<std::int32_t>(0xFF0080FFU));
  EXPECT_FLOAT_EQ(c.r, 255 * 0.00392156F);
  // 255 * 0.00392156 is about 0.999998, so a full channel does not come back as exactly 1. Decoded
  // colours therefore need a tolerant comparison.
  EXPECT_LT(c.r, 1.0F);
  EXPECT_EQ(c.g, 0.0F);
  EXPECT_NEAR(c.b, 0.50196F, 1e-5F);
  EXPECT_FLOAT_EQ(c.a, 255 * 0.00392156F);

  // Every encodable colour survives a round trip within one step.
  const Color original{0.1F, 0.6F, 0.33F, 0.9F};
  EXPECT_TRUE(
      ColorUtils::Approximately(ColorUtils::DecodeSDR_RGBA(ColorUtils::EncodeSDR_RGBA(original)), original));
}

TEST(ColorUtilsTests, ApproximatelyAllowsOneStep) {
  // A difference of 0.0039 passes and 0.004 fails, which places the limit at about 1/255. Both
  // argument orders are tried because the sign of the difference must not matter.
  EXPECT_TRUE(ColorUtils::Approximately(0.5F, 0.5039F));
  EXPECT_TRUE(ColorUtils::Approximately(0.5039F, 0.5F));
  EXPECT_FALSE(ColorUtils::Approximately(0.5F, 0.504F));
  EXPECT_FALSE(ColorUtils::Approximately(0.504F, 0.5F));

  const Color base{0.2F, 0.4F, 0.6F, 0.8F};
  EXPECT_TRUE(ColorUtils::Approximately(base, Color{0.2039F, 0.3961F, 0.6039F, 0.8F}));
  // Pushes one channel at a time by 0.005, a little over one step, so leaving any channel out of
  // the comparison, alpha included, would fail here.
  for (int channel = 0; channel < 4; ++channel) {
    Color off = base;
    float* parts[] = {&off.r, &off.g, &off.b, &off.a};
    *parts[channel] += 0.005F;
    EXPECT_FALSE(ColorUtils::Approximately(base, off)) << "channel " << channel;
  }
}

// ---- numbers --------------------------------------------------------------------

TEST(InterpolationUtilsTests, DecayIsFrameRateIndependent) {
  // Passed as the decay rate, ln 2 halves the remaining distance every second: from 10 towards 2,
  // one second gives 2 + 8 * 0.5 = 6. A rate or a time of zero leaves the start value unchanged.
  const float halfLife = std::log(2.0F);
  EXPECT_NEAR(InterpolationUtils::EDI(10.0F, 2.0F, halfLife, 1.0F), 6.0F, 1e-5F);
  EXPECT_EQ(InterpolationUtils::EDI(10.0F, 2.0F, halfLife, 0.0F), 10.0F);
  EXPECT_EQ(InterpolationUtils::EDI(10.0F, 2.0F, 0.0F, 5.0F), 10.0F);

  float stepped = 10.0F;
  // Sixty steps of 1/60 s have to land where a single step of 1 s does, about 2 + 8 * e^-3 =
  // 2.398. A plain lerp by rate * time would not; the tolerance only absorbs rounding.
  for (int i = 0; i < 60; ++i) stepped = InterpolationUtils::EDI(stepped, 2.0F, 3.0F, 1.0F / 60.0F);
  EXPECT_NEAR(stepped, InterpolationUtils::EDI(10.0F, 2.0F, 3.0F, 1.0F), 1e-4F);

  // Vectors decay per component, each towards its own target. In the 2D case below two seconds
  // leave a quarter of the distance, so 0 towards 4 reaches 3.
  const glm::vec3 v = InterpolationUtils::EDI(glm::vec3(10, 0, -4), glm::vec3(2, 8, 0), halfLife, 1.0F);
  EXPECT_NEAR(v.x, 6.0F, 1e-5F);
  EXPECT_NEAR(v.y, 4.0F, 1e-5F);
  EXPECT_NEAR(v.z, -2.0F, 1e-5F);
  const glm::vec2 w = InterpolationUtils::EDI(glm::vec2(0, 4), glm::vec2(4, 0), halfLife, 2.0F);
  EXPECT_NEAR(w.x, 3.0F, 1e-5F);
  EXPECT_NEAR(w.y, 1.0F, 1e-5F);
}

TEST(UtilsTests, NormalizedIsUnclampedAndZeroForAnEmptyInterval) {
  struct Case {
    float value, min, max, expected;
  };
  // The result is (value - min) / (max - min) without clamping: 4 in 2..3 gives 2, and 1 gives -1.
  // Reversed bounds work as well, (2 - 3) / (1 - 3) = 0.5, while equal bounds give 0 instead of a
  // division by zero.
  const Case cases[] = {
      {5, 2, 2, 0}, {4, 2, 3, 2}, {2.5F, 2, 3, 0.5F}, {1, 2, 3, -1}, {2, 3, 1, 0.5F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.min << ".." << c.max);
    EXPECT_FLOAT_EQ(Utils::Normalized(c.value, c.min, c.max), c.expected);
  }
}

class RandomUtilsTests : public test::AppFixture {};

TEST_F(RandomUtilsTests, RandomValueStaysInsideTheBoxAndRepeatsPerSeed) {
  // Both bounds have z = 5, so this axis has no width and must return the bound itself.
  const glm::vec3 min(-1.0F, 2.0F, 5.0F);
  const glm::vec3 max(1.0F, 3.0F, 5.0F);
  std::vector<glm::vec3> draws;
  for (int i = 0; i < 200; ++i) {
    const glm::vec3 v = Utils::GetRandomValue(min, max);
    EXPECT_GE(v.x, min.x);
    EXPECT_LE(v.x, max.x);
    EXPECT_GE(v.y, min.y);
    EXPECT_LE(v.y, max.y);
    EXPECT_FLOAT_EQ(v.z, 5.0F);
    draws.push_back(v);
  }
  // Guards against a generator that returns one constant, which would pass both the range checks
  // and the repeat check.
  EXPECT_NE(draws.front(), draws.back());
  // The restarted application has to yield the same 200 vectors in the same order.
  Restart();
  for (const glm::vec3& expected : draws) EXPECT_EQ(Utils::GetRandomValue(min, max), expected);
}

// ---- waiting ----------------------------------------------------------------------

class ActiveTimeTests : public test::AppFixture {};

TEST_F(ActiveTimeTests, DecidesAtOnceWhenNoWaitIsNeeded) {
  // The condition is tested at once, ahead of the timeout and the token. A true condition wins
  // even with no time allowed or with a stop already requested, and a false one with no time ends
  // as false without a frame.
  auto ready = ActiveTime::WaitUntil([] { return true; }, 0.0F);
  ASSERT_TRUE(ready.IsCompleted());
  EXPECT_TRUE(ready.Result());

  auto timedOut = ActiveTime::WaitUntil([] { return false; }, 0.0F);
  ASSERT_TRUE(timedOut.IsCompleted());
  EXPECT_FALSE(timedOut.Result());

  std::stop_source stopped;
  stopped.request_stop();
  auto readyDespiteStop = ActiveTime::WaitUntil([] { return true; }, 5.0F, stopped.get_token());
  EXPECT_TRUE(readyDespiteStop.Result());
}

TEST_F(ActiveTimeTests, CompletesWhenTheConditionTurnsTrue) {
  int frames = 0;
  auto wait = ActiveTime::WaitUntil([&frames] { return frames >= 3; }, 10.0F);
  // The wait is checked as pending before each frame, and the counter rises before Tick(), so the
  // third frame is the first to see 3.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(wait.IsCompleted());
    ++frames;
    Tick();
  }
  ASSERT_TRUE(wait.IsCompleted());
  EXPECT_TRUE(wait.Result());
}

TEST_F(ActiveTimeTests, AFrameCountsAtMostOneSecond) {
  auto wait = ActiveTime::WaitUntil([] { return false; }, 1.5F);
  Tick(3.0F);
  EXPECT_FALSE(wait.IsCompleted());  // 1 s counted, not 3
  // Another capped second brings the total to 2 s, past the 1.5 s limit.
  Tick(3.0F);
  ASSERT_TRUE(wait.IsCompleted());
  EXPECT_FALSE(wait.Result());
}

TEST_F(ActiveTimeTests, TimesOutOnUnscaledTime) {
  engine::Time::SetTimeScale(0.0F);
  auto wait = ActiveTime::WaitUntil([] { return false; }, 0.5F);
  // 29 frames make about 0.483 s and 31 make about 0.517 s. Going past 30 keeps the test from
  // depending on how the sum rounds at exactly 0.5 s. Time scale 0 would stop the count if scaled
  // time were used.
  Frames(29, 1.0F / 60.0F);
  EXPECT_FALSE(wait.IsCompleted());
  Frames(2, 1.0F / 60.0F);
  ASSERT_TRUE(wait.IsCompleted());
  EXPECT_FALSE(wait.Result());
}

TEST_F(ActiveTimeTests, CancellationAndConditionFailuresEndTheWait) {
  std::stop_source source;
  auto canceled = ActiveTime::WaitUntil([] { return false; }, 10.0F, source.get_token());
  Tick();
  source.request_stop();
  Tick();
  EXPECT_TRUE(canceled.IsCanceled());
  EXPECT_THROW(canceled.Result(), engine::OperationCanceledException);

  // Starts false because WaitUntil calls the condition right away; the failure is meant to strike
  // in a later frame, while the wait is pending.
  bool fail = false;
  auto faulted = ActiveTime::WaitUntil(
      [&fail] {
        if (fail) throw std::runtime_error("condition broke");
        return false;
      },
      10.0F);
  fail = true;
  Tick();
  EXPECT_TRUE(faulted.IsFaulted());
  EXPECT_THROW(faulted.Result(), std::runtime_error);
}

class TaskExtensionsTests : public test::AppFixture {};

// With frames at 0 the loop never suspends, which is why the first check below can expect a
// finished task without a Tick().
engine::Task<int> ValueAfter(int frames, int value) {
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
  co_return value;
}

// Suspends once before throwing, so the failure arrives when the wrapper is already waiting for
// it.
engine::Task<int> FailAfterFrame() {
  co_await engine::NextFrame();
  throw std::runtime_error("inner failed");
}

TEST_F(TaskExtensionsTests, PassesOnTheTaskOutcome) {
  std::stop_source source;
  auto done = TaskExtensions::WithCancellation(ValueAfter(0, 4), source.get_token());
  ASSERT_TRUE(done.IsCompleted());
  EXPECT_EQ(done.Result(), 4);

  auto later = TaskExtensions::WithCancellation(ValueAfter(2, 9), source.get_token());
  Frames(4);
  ASSERT_TRUE(later.IsCompleted());
  EXPECT_EQ(later.Result(), 9);

  auto failing = TaskExtensions::WithCancellation(FailAfterFrame(), source.get_token());
  Frames(3);
  EXPECT_TRUE(failing.IsFaulted());
  EXPECT_THROW(failing.Result(), std::runtime_error);

  auto plain = TaskExtensions::WithCancellation(engine::Yield(), source.get_token());
  Frames(3);
  EXPECT_TRUE(plain.IsCompleted());
  EXPECT_FALSE(plain.IsFaulted());
}

TEST_F(TaskExtensionsTests, CancellationWinsWhileTheTaskRuns) {
  std::stop_source source;
  bool innerDone = false;
  // The flag is a parameter and not a capture because a coroutine keeps its parameters in its own
  // frame, while captures stay in the lambda object. The referenced variable must outlive the
  // coroutine, which goes on after the wrapper is cancelled.
  auto inner = [](bool& flag) -> engine::Task<int> {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    flag = true;
    co_return 1;
  };
  auto wrapped = TaskExtensions::WithCancellation(inner(innerDone), source.get_token());
  Tick();
  source.request_stop();
  Tick();
  EXPECT_TRUE(wrapped.IsCanceled());
  // Only two of the three awaited frames have passed, so the wrapper ended before the task it
  // wraps.
  EXPECT_FALSE(innerDone);
  Frames(3);  // the cut-off task runs on by itself
  EXPECT_TRUE(innerDone);
  EXPECT_TRUE(log().Errors().empty());
}

// ---- small engine objects --------------------------------------------------------

class TemporaryReferenceHolderTests : public test::AppFixture {};

TEST_F(TemporaryReferenceHolderTests, PoolReusesClearedHolders) {
  engine::GameObject* target = engine::GameObject::Create("target");
  TemporaryReferenceHolder* holder = TemporaryReferenceHolder::Get();
  EXPECT_FALSE(holder->target);
  EXPECT_EQ(holder->hideFlags(), engine::HideFlags::DontSave);

  holder->target = target;
  TemporaryReferenceHolder::Release(holder);
  EXPECT_FALSE(holder->target);
  // A second release is refused; otherwise the same holder could sit in the pool twice and be
  // handed to two users.
  EXPECT_THROW(TemporaryReferenceHolder::Release(holder), std::logic_error);

  // The released holder is handed out again, and the next call must give a different one because
  // the first is now in use.
  EXPECT_EQ(TemporaryReferenceHolder::Get(), holder);
  EXPECT_NE(TemporaryReferenceHolder::Get(), holder);
}

TEST(MaterialPropertyInfoTests, KindsAndStoredFields) {
  // These numbers are what the JSON stores, as the 3 for Color below shows, so reordering the enum
  // would change the meaning of saved data.
  const std::pair<MaterialPropertyType, int> kinds[] = {
      {MaterialPropertyType::None, 0},          {MaterialPropertyType::Float, 1},
      {MaterialPropertyType::Integer, 2},       {MaterialPropertyType::Color, 3},
      {MaterialPropertyType::Vector, 4},        {MaterialPropertyType::Texture, 5},
      {MaterialPropertyType::RenderTexture, 6}, {MaterialPropertyType::KeywordToggle, 7},
  };
  for (const auto& [kind, value] : kinds) EXPECT_EQ(static_cast<int>(kind), value);

  const auto info = engine::JsonUtility::FromJson<MaterialPropertyInfo>(
      R"({"_propertyType":3,"_materialPropertyName":"_BaseColor"})");
  EXPECT_EQ(info.PropertyType(), MaterialPropertyType::Color);
  EXPECT_EQ(info.MaterialPropertyName(), "_BaseColor");
  EXPECT_EQ(engine::JsonUtility::ToJson(info), R"({"_propertyType":3,"_materialPropertyName":"_BaseColor"})");
}

}  // namespace
}  // namespace tarn
