/*
 * Checks the easing curves and the tween engine by running small tweens on an application that is
 * ticked by hand. A test builds tweens over local variables, which they read and write through a
 * getter and a setter, then advances frames and compares the variables, the callback counts and
 * the handle's state. Time therefore moves by exactly the given steps, subject to the frame cap
 * and the time scale. Steps such as 0.25 and 0.125 are exact in binary, so loop ends and callback
 * positions fall exactly on a frame. The cases go from single tweens through sequences to reuse,
 * targets and failing callbacks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// Both helpers work on the test's own locals by reference, so a local must outlive each frame
// ticked while its tween is active.
class TweenTest : public test::AppFixture {
 protected:
  // A linear float tween of `value` to `to` over `duration`.
  Tweener Linear(float& value, float to, float duration) {
    // The lambdas hold a reference to `value`, not a copy: anything the test writes to it later is
    // what the getter reads. The ease is set explicitly because the default is OutQuad, which
    // would spoil the even steps expected below.
    return Tweens::To<float>([&value] { return value; }, [&value](float v) { value = v; }, to, duration)
        .SetEase(Ease::Linear);
  }
  // Ticks `frames` frames of `dt`, recording `value` after each.
  template <class T>
  std::vector<T> Record(const T& value, int frames, float dt) {
    // `value` is a reference that the tween's setter changes during Tick, so each push_back sees
    // that frame's result. The value before the first tick is not in the list.
    std::vector<T> out;
    for (int i = 0; i < frames; ++i) {
      Tick(dt);
      out.push_back(value);
    }
    return out;
  }
};

// Compares frame by frame within 1e-5. The size check is an ASSERT so that unequal lengths stop
// the loop from reading past the end; it leaves only this helper, and the calling test goes on.
void ExpectSeries(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5F) << "frame " << i;
}

TEST(EaseTest, CurvesKeepTheirEndsAndBendAsNamed) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.5F, 0.5F},         {Ease::InSine, 0.5F, 0.29289322F},
      {Ease::OutSine, 0.5F, 0.70710677F}, {Ease::InOutSine, 0.25F, 0.14644662F},
      {Ease::InQuad, 0.5F, 0.25F},        {Ease::OutQuad, 0.25F, 0.4375F},
      {Ease::InOutQuad, 0.25F, 0.125F},   {Ease::InOutQuad, 0.75F, 0.875F},
      {Ease::InCubic, 0.5F, 0.125F},      {Ease::OutCubic, 0.5F, 0.875F},
      {Ease::InCirc, 0.5F, 0.13397460F},  {Ease::OutCirc, 0.5F, 0.86602540F},
      {Ease::OutBack, 0.5F, 1.0876975F},  {Ease::InBack, 0.5F, -0.0876975F},
      {Ease::OutBounce, 0.5F, 0.765625F},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5F) << static_cast<int>(c.ease);
  // Walks the enum by number, so it relies on Linear being the first curve, InOutBounce the last,
  // and no gaps between them. A curve added after InOutBounce would not be covered.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    EXPECT_FLOAT_EQ(EvaluateEase(static_cast<Ease>(e), 0.0F), 0.0F) << e;
    EXPECT_FLOAT_EQ(EvaluateEase(static_cast<Ease>(e), 1.0F), 1.0F) << e;
  }
  EXPECT_EQ(EaseFromName("OutSine"), Ease::OutSine);
  // An unknown name gives Unset instead of failing.
  EXPECT_EQ(EaseFromName("Sideways"), Ease::Unset);
}

TEST_F(TweenTest, DefaultsToOutQuadOnScaledTimeAndKillsItselfOnCompletion) {
  float value = 0.0F;
  int completions = 0;
  int kills = 0;
  Tweener t = Tweens::To<float>([&] { return value; }, [&](float v) { value = v; }, 10.0F, 1.0F)
                  .OnComplete([&] { ++completions; })
                  .OnKill([&] { ++kills; });
  Tick(0.25F);
  EXPECT_FLOAT_EQ(value, 4.375F);  // OutQuad(0.25) = 0.4375, not snapped
  Time::SetTimeScale(0.5F);
  Tick(0.5F);  // capped at 1/3 s, then halved
  // A 0.5 s frame counts as 1/3 s, and half speed makes that 1/6 s, so about 0.4167 s have
  // elapsed.
  EXPECT_NEAR(t.Elapsed(), 0.25F + 1.0F / 6.0F, 1e-6F);
  EXPECT_TRUE(t.IsPlaying());
  Time::SetTimeScale(1.0F);
  // Three more quarters take the elapsed time from 0.4167 s to past 1 s on the last one. The
  // overshoot must not carry the value beyond 10.
  for (int i = 0; i < 3; ++i) Tick(0.25F);
  EXPECT_FLOAT_EQ(value, 10.0F);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(kills, 1);
  // The handle can still be asked after its tween has ended.
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

// The setter runs on every frame, even when the rounded value has not changed, which is why 2
// appears three times. Each frame adds 4 * 0.125 = 0.5, so every second frame lands exactly on a
// half.
TEST_F(TweenTest, IntTweenWritesEveryWholeStepRoundingHalvesToEven) {
  int shown = 0;
  std::vector<int> written;
  Tweens::To<int>([&] { return shown; },
                  [&](int v) {
                    shown = v;
                    written.push_back(v);
                  },
                  4, 1.0F)
      .SetEase(Ease::Linear);
  Record(shown, 8, 0.125F);
  // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 3.5 -> 4
  EXPECT_EQ(written, (std::vector<int>{0, 1, 2, 2, 2, 3, 4, 4}));
}

TEST_F(TweenTest, LoopKindsAndDelay) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    float delay;
    std::vector<float> expected;  // after each 0.25 s frame
  };
  // At 1.0 s a restarting loop already shows the start of the next pass, 0, and only the last pass
  // ends on 1. Yoyo shows the turning point itself, and Incremental starts its second pass from
  // the 1 that the first one reached.
  const std::vector<Case> cases = {
      {"restart", 2, LoopType::Restart, 0.0F, {0.25F, 0.5F, 0.75F, 0.0F, 0.25F, 0.5F, 0.75F, 1.0F}},
      {"yoyo", 2, LoopType::Yoyo, 0.0F, {0.25F, 0.5F, 0.75F, 1.0F, 0.75F, 0.5F, 0.25F, 0.0F}},
      {"incremental", 2, LoopType::Incremental, 0.0F, {0.25F, 0.5F, 0.75F, 1.0F, 1.25F, 1.5F, 1.75F, 2.0F}},
      // The start value is read after the delay: the value is set to 5 meanwhile.
      {"delayed", 1, LoopType::Restart, 0.5F, {5.0F, 5.0F, 3.75F, 2.5F, 1.25F, 0.0F, 0.0F, 0.0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float value = 0.0F;
    int steps = 0;
    int completions = 0;
    // Assigned before the tween is built, so this case runs from 5 down to 0: two frames of
    // waiting, then 1.25 less per frame.
    if (c.delay > 0.0F) value = 5.0F;
    const float to = c.delay > 0.0F ? 0.0F : 1.0F;
    Tweener t = Linear(value, to, 1.0F)
                    .SetLoops(c.loops, c.type)
                    .SetDelay(c.delay)
                    .OnStepComplete([&] { ++steps; })
                    .OnComplete([&] { ++completions; });
    // Eight frames are 2 s, exactly two loops. The delayed case ends after 1.5 s, and its last two
    // frames show that a finished tween leaves the value alone.
    ExpectSeries(Record(value, 8, 0.25F), c.expected);
    // The last loop counts as a step as well, so a single pass reports both a step and a
    // completion.
    EXPECT_EQ(steps, c.loops);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, EndlessLoopsKeepRunningAndIgnoreComplete) {
  float value = 0.0F;
  Tweener t = Linear(value, 1.0F, 0.5F).SetLoops(-1, LoopType::Yoyo);
  // 2.25 s over passes of 0.5 s is 4.5 passes: four completed and the fifth half way, at 0.5.
  Record(value, 9, 0.25F);  // 2.25 s: the fifth pass, forward again
  EXPECT_NEAR(value, 0.5F, 1e-5F);
  EXPECT_EQ(t.CompletedLoops(), 4);
  EXPECT_TRUE(std::isinf(t.Duration()));
  t.Complete();
  EXPECT_TRUE(t.IsPlaying());
  t.Kill(true);  // an endless tween has no end to jump to
  EXPECT_NEAR(value, 0.5F, 1e-5F);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, JoinedSequenceCompletesOnUnscaledTimeWhileTimeIsStopped) {
  float alpha = 0.0F;
  glm::vec2 anchored{0.0F, -100.0F};
  float frozen = 0.0F;
  int completions = 0;
  Time::SetTimeScale(0.0F);

  Sequence shown = Tweens::Sequence();
  // Join starts its tween together with the one appended before it. The sequence lasts as long as
  // the longer of the two, 1 s, so alpha is done at 0.5 s and must hold 1 until the end.
  shown.Append(Linear(alpha, 1.0F, 0.5F))
      .Join(Tweens::To<glm::vec2>([&] { return anchored; }, [&](glm::vec2 v) { anchored = v; },
                                  glm::vec2(0.0F, 0.0F), 1.0F)
                .SetEase(Ease::OutSine))
      .SetUpdate(true)
      .OnComplete([&] { ++completions; });
  // Left on scaled time as a control: with the time scale at 0 it must stay playing with nothing
  // elapsed.
  Sequence scaled = Tweens::Sequence();
  scaled.Append(Linear(frozen, 1.0F, 0.5F));

  Tick(0.25F);
  EXPECT_NEAR(alpha, 0.5F, 1e-5F);
  EXPECT_NEAR(anchored.y, -100.0F * (1.0F - EvaluateEase(Ease::OutSine, 0.25F)), 1e-3F);
  Record(alpha, 3, 0.25F);
  EXPECT_FLOAT_EQ(alpha, 1.0F);
  EXPECT_FLOAT_EQ(anchored.y, 0.0F);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(shown.IsActive());
  EXPECT_FALSE(shown.IsNested());
  // The scaled twin has not moved a bit.
  EXPECT_FLOAT_EQ(frozen, 0.0F);
  EXPECT_TRUE(scaled.IsPlaying());
  EXPECT_FLOAT_EQ(scaled.Elapsed(), 0.0F);
}

TEST_F(TweenTest, SequencePlacesAppendJoinInsertIntervalsAndCallbacks) {
  float a = 0.0F, b = 0.0F, c = 0.0F, x = 0.0F;
  std::vector<std::string> journal;
  Sequence s = Tweens::Sequence();
  // Append places a tween at the current end, while Join and Insert leave that end alone unless
  // they reach past it. The prepended callback has no length, so it shifts nothing, and the total
  // stays 2.5 s.
  s.Append(Linear(a, 1.0F, 1.0F))   // 0 .. 1
      .Join(Linear(b, 1.0F, 0.5F))  // 0 .. 0.5
      .AppendInterval(0.5F)         // 1 .. 1.5
      .AppendCallback([&] { journal.push_back("callback at " + std::to_string(Time::unscaledTime())); })
      .Append(Linear(x, 1.0F, 0.5F))          // 1.5 .. 2
      .Append(Linear(x, 3.0F, 0.5F))          // 2 .. 2.5, starting from where the first left x
      .Insert(0.25F, Linear(c, 1.0F, 0.25F))  // 0.25 .. 0.5
      .PrependCallback([&] { journal.emplace_back("first"); })
      .OnComplete([&] { journal.emplace_back("complete"); });
  EXPECT_FLOAT_EQ(s.Duration(), 2.5F);

  Tick(0.25F);
  EXPECT_EQ(journal, (std::vector<std::string>{"first"}));
  EXPECT_NEAR(a, 0.25F, 1e-5F);
  EXPECT_NEAR(b, 0.5F, 1e-5F);
  // Its tween begins at exactly 0.25 s, so it has started but not moved.
  EXPECT_FLOAT_EQ(c, 0.0F);
  Tick(0.25F);
  EXPECT_NEAR(b, 1.0F, 1e-5F);
  EXPECT_NEAR(c, 1.0F, 1e-5F);
  Record(a, 3, 0.25F);  // t = 1.25
  EXPECT_FLOAT_EQ(a, 1.0F);
  EXPECT_FLOAT_EQ(x, 0.0F);
  EXPECT_EQ(journal.size(), 1U);
  Tick(0.25F);  // 1.5: the callback
  ASSERT_EQ(journal.size(), 2U);
  EXPECT_EQ(journal[1], "callback at " + std::to_string(1.5));
  Tick(0.25F);
  EXPECT_NEAR(x, 0.5F, 1e-5F);
  Record(x, 2, 0.25F);  // 2.25
  // Half way from 1 to 3. Had the second x tween taken its start when it was built, with x still
  // 0, this would be 1.5.
  EXPECT_NEAR(x, 2.0F, 1e-5F);
  Tick(0.25F);
  EXPECT_FLOAT_EQ(x, 3.0F);
  EXPECT_EQ(journal.back(), "complete");
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceLoopsRewindOrReverseTheirContents) {
  {
    SCOPED_TRACE("restart");
    float x = 0.0F;
    int calls = 0;
    int steps = 0;
    Sequence s = Tweens::Sequence();
    s.Append(Linear(x, 1.0F, 1.0F)).AppendCallback([&] { ++calls; }).SetLoops(2).OnStepComplete([&] {
      ++steps;
    });
    // On the fourth frame the pass ends: the callback placed at 1 s runs, the step is counted, and
    // x is rewound to 0, all in that one frame.
    ExpectSeries(Record(x, 4, 0.25F), {0.25F, 0.5F, 0.75F, 0.0F});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(steps, 1);
    ExpectSeries(Record(x, 4, 0.25F), {0.25F, 0.5F, 0.75F, 1.0F});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(s.IsActive());
  }
  {
    SCOPED_TRACE("yoyo");
    float x = 0.0F;
    Sequence s = Tweens::Sequence();
    s.Append(Linear(x, 1.0F, 0.5F)).Append(Linear(x, 3.0F, 0.5F)).SetLoops(2, LoopType::Yoyo);
    // On the way back the tweens are undone in reverse order: the second takes x from 3 to 1, then
    // the first from 1 to 0.
    ExpectSeries(Record(x, 8, 0.25F), {0.5F, 1.0F, 2.0F, 3.0F, 2.0F, 1.0F, 0.5F, 0.0F});
  }
}

TEST_F(TweenTest, KillPauseCompleteAndRestart) {
  float value = 0.0F;
  std::vector<std::string> journal;
  auto make = [&] {
    return Linear(value, 1.0F, 1.0F).OnComplete([&] { journal.emplace_back("complete"); }).OnKill([&] {
      journal.emplace_back("kill");
    });
  };

  Tweener t = make();
  Tick(0.25F);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  Record(value, 2, 0.25F);
  EXPECT_NEAR(value, 0.25F, 1e-5F);
  t.Play();
  Tick(0.25F);
  EXPECT_NEAR(value, 0.5F, 1e-5F);
  // A plain Kill leaves the value where it is and runs only OnKill. Kill(true) below first jumps
  // to the end, so OnComplete comes before OnKill.
  t.Kill();
  EXPECT_NEAR(value, 0.5F, 1e-5F);
  EXPECT_EQ(journal, (std::vector<std::string>{"kill"}));
  t.Play();  // a killed tween stays dead
  Tick(0.25F);
  EXPECT_NEAR(value, 0.5F, 1e-5F);

  journal.clear();
  Tweener u = make();
  u.Kill(true);
  EXPECT_FLOAT_EQ(value, 1.0F);
  EXPECT_EQ(journal, (std::vector<std::string>{"complete", "kill"}));

  journal.clear();
  value = 0.0F;
  // Without auto-kill a completed tween stays active but no longer plays, which is what lets
  // Restart run it again.
  Tweener v = make().SetAutoKill(false);
  v.Complete();
  EXPECT_FLOAT_EQ(value, 1.0F);
  EXPECT_TRUE(v.IsActive());
  EXPECT_TRUE(v.IsComplete());
  EXPECT_FALSE(v.IsPlaying());
  v.Restart();
  // Restart writes the start value at once, before any tick.
  EXPECT_FLOAT_EQ(value, 0.0F);
  Tick(0.25F);
  EXPECT_NEAR(value, 0.25F, 1e-5F);
  EXPECT_EQ(journal, (std::vector<std::string>{"complete"}));
}

TEST_F(TweenTest, AReusedTweenPlaysAsANewOneWouldInTheStorageOfASpentOne) {
  // A bar restarted every frame toward a moving value, overlapping tweens in flight:
  // once by new tweens, once through a pool of spent ones; both show the same, bit for bit.
  float fresh = 1.0F;
  float reused = 1.0F;
  std::vector<Tweener> pool;
  std::vector<const detail::TweenCore*> cores;
  std::size_t poolAfterWarmUp = 0;
  for (int frame = 0; frame < 90; ++frame) {
    // The target jumps through 0, 5, 3, 1, 6, 4 and 2 sevenths, so each new tween starts from a
    // value that older ones are still moving.
    const float to = static_cast<float>((frame * 5) % 7) / 7.0F;
    // The returned handle is dropped, yet the tween runs on: playing does not depend on someone
    // holding it.
    Tweens::To<float>([&] { return fresh; }, [&](float v) { fresh = v; }, to, 0.2F);
    auto spent = std::find_if(pool.begin(), pool.end(), [](const Tweener& t) { return !t.IsActive(); });
    // With no spent tween at hand the pool grows by an empty handle, which ToReusing must fill
    // with a new tween.
    if (spent == pool.end()) spent = pool.emplace(pool.end());
    Tweens::ToReusing<float>(
        *spent, [&] { return reused; }, [&](float v) { reused = v; }, to, 0.2F);
    Tick(1.0F / 60.0F);
    ASSERT_EQ(reused, fresh) << "frame " << frame;
    // A tween lasts 0.2 s, about 12 frames, so by frame 30 the pool has reached its full size. The
    // core addresses noted here must be the only ones in use at the end.
    if (frame == 30) {
      poolAfterWarmUp = pool.size();
      for (const Tweener& t : pool) cores.push_back(TweenAccess::Core(t));
    }
  }
  EXPECT_GT(poolAfterWarmUp, 1U) << "tweens overlap";
  EXPECT_EQ(pool.size(), poolAfterWarmUp) << "spent tweens taken again";
  for (const Tweener& t : pool)
    EXPECT_NE(std::find(cores.begin(), cores.end(), TweenAccess::Core(t)), cores.end());

  // Not spent: one still held by another handle, or killed but not yet let go by the step.
  float value = 0.0F;
  Tweener held;
  Tweens::ToReusing<float>(
      held, [&] { return value; }, [&](float v) { value = v; }, 1.0F, 0.1F);
  const Tweener other = held;
  Record(value, 10, 0.05F);
  const detail::TweenCore* before = TweenAccess::Core(held);
  Tweens::ToReusing<float>(
      held, [&] { return value; }, [&](float v) { value = v; }, 0.0F, 0.1F);
  // `other` still refers to the finished tween. Reusing its storage would make that handle control
  // the new tween unasked.
  EXPECT_NE(TweenAccess::Core(held), before);
  EXPECT_EQ(TweenAccess::Core(other), before);
  // Killed with no tick in between, so the step has not yet dropped it and its storage must not be
  // taken.
  held.Kill();
  before = TweenAccess::Core(held);
  Tweens::ToReusing<float>(
      held, [&] { return value; }, [&](float v) { value = v; }, 0.5F, 0.1F);
  EXPECT_NE(TweenAccess::Core(held), before);
  Record(value, 4, 0.05F);
  EXPECT_FLOAT_EQ(value, 0.5F);
}

TEST_F(TweenTest, KillByIdOrTargetAndTheTargetsDeath) {
  float a = 0.0F, b = 0.0F, c = 0.0F;
  int callbacks = 0;
  Linear(a, 1.0F, 1.0F).SetId(7);
  Linear(b, 1.0F, 1.0F).SetId("fade");
  GameObject* go = GameObject::Create("icon");
  Tweener onTarget =
      Linear(c, 1.0F, 1.0F).SetTarget(go).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
  Tweener moved = TweenLocalMoveX(*go->transform(), 5.0F, 1.0F);

  EXPECT_TRUE(Tweens::IsTweening(7));
  // Kill returns how many tweens it hit, so asking again for the same id gives 0.
  EXPECT_EQ(Tweens::Kill(7), 1);
  EXPECT_EQ(Tweens::Kill(7), 0);
  EXPECT_EQ(Tweens::Kill(std::string("fade"), true), 1);
  EXPECT_FLOAT_EQ(b, 1.0F);
  // Only `moved` counts: the other tween's target is the GameObject, not its transform.
  EXPECT_EQ(Tweens::Pause(go->transform()), 1);  // the transform is the shorthand's target
  EXPECT_FALSE(moved.IsPlaying());

  Tick(0.25F);
  Destroy(go);
  Tick(0.25F);  // destroyed at the end of this frame
  Tick(0.25F);
  EXPECT_FALSE(onTarget.IsActive());
  // It was paused when its target died, so the check for dead targets must reach paused tweens
  // too.
  EXPECT_FALSE(moved.IsActive());
  EXPECT_EQ(callbacks, 0);  // nothing runs against a dead target
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

// Records a value in LateUpdate, before the late tweens of the frame run.
class LateReader : public Component {
 public:
  // LateUpdate reads both pointers without a null check, so they must be set before the first tick
  // after the component is added.
  const float* normal = nullptr;
  const float* late = nullptr;
  std::vector<std::pair<float, float>> seen;
  void LateUpdate() override { seen.emplace_back(*normal, *late); }
};

TEST_F(TweenTest, LateTweensRunAfterLateUpdate) {
  float normal = 0.0F, late = 0.0F;
  Linear(normal, 1.0F, 1.0F);
  Linear(late, 1.0F, 1.0F).SetUpdate(UpdateType::Late, true);
  auto* reader = GameObject::Create("reader")->AddComponent<LateReader>();
  reader->normal = &normal;
  reader->late = &late;
  Time::SetTimeScale(0.0F);
  Tick(0.25F);
  Tick(0.25F);
  ASSERT_EQ(reader->seen.size(), 2U);
  EXPECT_FLOAT_EQ(reader->seen[0].first, 0.0F);  // scaled time stands still
  EXPECT_FLOAT_EQ(reader->seen[0].second, 0.0F);
  // The reader lags the late tween by one frame: it sees 0 and then 0.25, while the value itself
  // ends at 0.5.
  EXPECT_NEAR(reader->seen[1].second, 0.25F, 1e-5F);
  EXPECT_NEAR(late, 0.5F, 1e-5F);
}

TEST_F(TweenTest, TransformShorthands) {
  GameObject* go = GameObject::Create("wing");
  Transform* t = go->transform();
  t->SetLocalPosition({1.0F, 2.0F, 3.0F});
  TweenLocalMoveX(*t, 5.0F, 1.0F).SetEase(Ease::Linear);
  TweenLocalRotate(*t, {0.0F, 270.0F, 0.0F}, 1.0F).SetEase(Ease::Linear);  // the short way: -90
  GameObject* icon = GameObject::Create("icon");
  TweenRotate(*icon->transform(), {0.0F, 90.0F, 0.0F}, 1.0F, RotateMode::FastBeyond360)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Incremental);

  // Record serves only to advance the frames here; its result is dropped and the transform is read
  // afresh below.
  Record(t->localPosition().x, 2, 0.25F);
  EXPECT_NEAR(t->localPosition().x, 3.0F, 1e-5F);
  EXPECT_FLOAT_EQ(t->localPosition().y, 2.0F);
  // Half of the short way is -45 degrees, read back as 315. The long way would give 135.
  EXPECT_NEAR(t->localEulerAngles().y, 315.0F, 1e-3F);
  Record(t->localPosition().x, 8, 0.25F);  // 2.5 s
  EXPECT_FLOAT_EQ(t->localPosition().x, 5.0F);
  EXPECT_NEAR(t->localEulerAngles().y, 270.0F, 1e-3F);
  EXPECT_NEAR(icon->transform()->eulerAngles().y, 225.0F, 1e-3F);  // 2.5 turns of 90
}

TEST_F(TweenTest, FromStartsAtTheGivenValueAtOnce) {
  float value = 2.0F;
  // From swaps the ends: the value jumps to 10 without a tick and then runs back to the 2 it had,
  // losing 8 * 0.25 = 2 in the first quarter.
  Linear(value, 10.0F, 1.0F).From();
  EXPECT_FLOAT_EQ(value, 10.0F);
  Tick(0.25F);
  EXPECT_NEAR(value, 8.0F, 1e-5F);
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndOthersRunOn) {
  float a = 0.0F, b = 0.0F;
  Linear(a, 1.0F, 0.25F).OnComplete([] { throw std::runtime_error("callback failed"); });
  Linear(b, 1.0F, 0.25F);
  // Both tweens end in this one tick. The exception must reach the log without stopping the second
  // tween, and the tween that threw must still be removed.
  Tick(0.25F);
  EXPECT_FLOAT_EQ(b, 1.0F);
  EXPECT_EQ(log().Errors(), (std::vector<std::string>{"callback failed"}));
  EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

}  // namespace
}  // namespace tarn::engine
