/*
 * Exercises coroutine tasks against a simulated application: how they start, pass on values and
 * exceptions, wait for frames or clocks, get canceled, and free their frames. The small coroutines
 * at the top are the subjects; a test calls one, which runs at once up to its first wait, then
 * ticks frames so the scheduler resumes it. Results come back through the task itself or through
 * counters and traces passed by reference, so those must outlive the coroutine. Exit counters show
 * whether a coroutine's locals were destroyed, and the scheduler's suspended count shows whether a
 * wait was left behind.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TaskTestHelpers.h"
#include "engine/core/Application.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::Task;
using test::Mark;
using test::ScopeCounter;
using test::Trace;

class TaskTest : public test::AppFixture {
 protected:
  // Exact in binary, so "time moved on by N seconds" never hinges on rounding.
  static constexpr float kDt = 0.25f;

  // Each frame advances 0.25 s, so waits convert to whole frames: 0.5 s is two frames and 0.75 s
  // is three, provided the time scale is 1.
  void Frame(int n = 1) { Frames(n, kDt); }
  std::size_t Suspended() { return app().scheduler().Suspended(); }
  std::int64_t FrameCount() { return engine::Time::frameCount(); }
};

// ---- coroutines under test ----

Task<int> Twice(int x) { co_return x * 2; }

Task<> StepThrough(std::vector<int>& steps) {
  steps.push_back(1);
  co_await engine::NextFrame{};
  steps.push_back(2);
}

// With frames = 0 the loop is skipped and the task completes inside the call. Otherwise each round
// registers a new wait, so the value arrives after that many frames.
Task<int> ValueAfterFrames(int value, int frames = 1) {
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
  co_return value;
}

// The message is taken by value because it is read after the suspension. The coroutine frame then
// owns a copy, where a reference to a caller's temporary could dangle by the time the throw runs.
Task<int> ThrowAfterFrame(std::string message) {
  co_await engine::NextFrame{};
  throw std::runtime_error(message);
}

// The awaits are sequential: the second child is not created until the first has delivered its
// value. With one frame each, the sum 1 + 2 = 3 needs two frames.
Task<int> SumOfTwo() {
  const int a = co_await ValueAfterFrames(1);
  const int b = co_await ValueAfterFrames(2);
  co_return a + b;
}

Task<std::string> CatchesChildFailure() {
  try {
    co_await ThrowAfterFrame("boom");
  } catch (const std::runtime_error& e) {
    co_return std::string("caught ") + e.what();
  }
  co_return "nothing thrown";
}

// There is no try block, so the child's exception leaves this coroutine as well and faults its own
// task. This covers failures crossing more than one level of awaiting.
Task<int> PropagatesChildFailure() { co_return co_await ThrowAfterFrame("deep"); }

// A unique_ptr cannot be copied, so this only compiles and works if the result is moved through
// the task and out of the co_await.
Task<std::unique_ptr<int>> Boxed(int v) {
  co_await engine::NextFrame{};
  co_return std::make_unique<int>(v);
}

Task<int> Unboxed() {
  auto box = co_await Boxed(9);
  co_return *box;
}

// Takes a reference so that the caller keeps ownership of the awaited task. Tests use this to give
// one task several awaiters, or to destroy either side first.
Task<int> AwaitByReference(Task<int>& task) { co_return co_await task; }

// Never finishes by itself; it ends when its task is destroyed. Each round awaits again from
// within the scheduler's pass, so it would spin forever if a new wait could be served in the pass
// that registered it.
Task<> TagEveryFrame(Trace& trace, std::string tag) {
  for (;;) {
    co_await engine::NextFrame{};
    Mark(trace, tag);
  }
}

Task<> CountFixedSteps(int& count) {
  for (;;) {
    co_await engine::WaitForFixedUpdate{};
    ++count;
  }
}

Task<> CountEndsOfFrame(int& count) {
  for (;;) {
    co_await engine::WaitForEndOfFrame{};
    ++count;
  }
}

Task<> RecordFrameAfterSeconds(float seconds, bool realtime, std::int64_t& frame) {
  if (realtime) {
    co_await engine::WaitForSecondsRealtime(seconds);
  } else {
    co_await engine::WaitForSeconds(seconds);
  }
  frame = engine::Time::frameCount();
}

Task<> WaitSeconds(float seconds, bool realtime) {
  if (realtime) {
    co_await engine::WaitForSecondsRealtime(seconds);
  } else {
    co_await engine::WaitForSeconds(seconds);
  }
}

// Owns the inner task through its by-value parameter, so destroying the outer task destroys the
// inner one too. The frame number is written only if the inner task finishes without throwing.
Task<> RecordFrameAfter(Task<> inner, std::int64_t& frame) {
  co_await inner;
  frame = engine::Time::frameCount();
}

// The predicate sits in the coroutine frame and is then moved into the wait, so a temporary lambda
// may be passed. Whatever the lambda captures by reference must still outlive the wait.
Task<> AwaitUntil(std::function<bool()> predicate) { co_await engine::WaitUntil(std::move(predicate)); }
Task<> AwaitWhile(std::function<bool()> predicate) { co_await engine::WaitWhile(std::move(predicate)); }

// One entry for each kind of wait that accepts a stop token. A new entry needs a case in AwaitKind
// and a place in the lists of both cancellation tests; without a case, AwaitKind would simply
// finish at once and the probe would report a normal resume.
enum class Kind {
  NextFrame,
  FixedUpdate,
  EndOfFrame,
  Seconds,
  Realtime,
  Until,
  While,
  Delay,
  Yield,
  UntilAsync
};

// The timed and conditional kinds cannot finish by themselves during a test: 100 s would take 400
// frames of 0.25 s, and the predicates never change. The frame-based kinds would come due within
// one frame, which makes them check that a stop request wins over a wait that is ready.
Task<> AwaitKind(Kind kind, std::stop_token token) {
  switch (kind) {
    case Kind::NextFrame:
      co_await engine::NextFrame(token);
      break;
    case Kind::FixedUpdate:
      co_await engine::WaitForFixedUpdate(token);
      break;
    case Kind::EndOfFrame:
      co_await engine::WaitForEndOfFrame(token);
      break;
    case Kind::Seconds:
      co_await engine::WaitForSeconds(100.0f, token);
      break;
    case Kind::Realtime:
      co_await engine::WaitForSecondsRealtime(100.0f, token);
      break;
    case Kind::Until:
      co_await engine::WaitUntil([] { return false; }, token);
      break;
    case Kind::While:
      co_await engine::WaitWhile([] { return true; }, token);
      break;
    case Kind::Delay:
      co_await engine::Delay(100000, token);
      break;
    case Kind::Yield:
      co_await engine::Yield(token);
      break;
    case Kind::UntilAsync:
      co_await engine::WaitUntilAsync([] { return false; }, token);
      break;
  }
}

struct Probe {
  int exits = 0;
  bool caught = false;
  bool resumed = false;
};

// Records how the wait ended: resumed for normal completion, caught for cancellation, exits for
// the destruction of the local. The exception is rethrown because swallowing it would leave the
// task completed normally instead of canceled.
Task<> Probed(Kind kind, std::stop_token token, Probe& probe) {
  ScopeCounter local(probe.exits);
  try {
    co_await AwaitKind(kind, token);
    probe.resumed = true;
  } catch (const engine::OperationCanceledException&) {
    probe.caught = true;
    throw;
  }
}

Task<> LongWait(int& exits) {
  ScopeCounter local(exits);
  co_await engine::WaitForSeconds(100.0f);
}

// Adds to the same counter as its child, so tearing down the pair raises exits by 2, and a total
// of 1 would reveal a frame that was not destroyed.
Task<> AwaitsLongWait(int& exits, bool& resumed) {
  ScopeCounter local(exits);
  co_await LongWait(exits);
  resumed = true;
}

// An empty message means success. With frames = 0 and a message, the exception is thrown during
// the call, so the returned task is already faulted.
Task<> FailAfterFrames(int frames, std::string message, int& exits) {
  ScopeCounter local(exits);
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
  if (!message.empty()) throw std::runtime_error(message);
}

// ---- eager start, values and exceptions ----

TEST_F(TaskTest, RunsEagerlyUntilItsFirstSuspension) {
  Task<int> immediate = Twice(21);
  EXPECT_TRUE(immediate.IsCompleted());
  EXPECT_EQ(immediate.Result(), 42);

  std::vector<int> steps;
  Task<> task = StepThrough(steps);
  EXPECT_EQ(steps, std::vector<int>{1});
  EXPECT_FALSE(task.IsCompleted());
  // Asking for the result of an unfinished task throws instead of blocking. Blocking could not
  // work here, since the same thread has to tick the frame that finishes it.
  EXPECT_THROW(task.Result(), std::logic_error);
  Frame();
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
  EXPECT_TRUE(task.IsCompleted());
  EXPECT_FALSE(task.IsFaulted());
  EXPECT_FALSE(task.IsCanceled());
}

TEST_F(TaskTest, AwaitingATaskGivesItsValueOrRethrowsItsException) {
  Task<int> sum = SumOfTwo();  // the second child starts only when the first is done
  Task<std::string> caught = CatchesChildFailure();
  Task<int> propagated = PropagatesChildFailure();
  Task<int> unboxed = Unboxed();
  Frame();
  // After one frame only the first child of SumOfTwo is done. The second was started during that
  // frame's pass, so its wait belongs to the next frame.
  EXPECT_FALSE(sum.IsCompleted());
  EXPECT_EQ(caught.Result(), "caught boom");
  EXPECT_TRUE(propagated.IsFaulted());
  EXPECT_FALSE(propagated.IsCanceled());
  try {
    propagated.Result();
    ADD_FAILURE() << "the child's exception was not rethrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "deep");
  }
  EXPECT_EQ(unboxed.Result(), 9);
  Frame();
  EXPECT_EQ(sum.Result(), 3);
}

TEST_F(TaskTest, ATaskCanBeAwaitedByOneCoroutineAtATime) {
  Task<int> shared = ValueAfterFrames(5);
  Task<int> first = AwaitByReference(shared);
  // The task already has an awaiter, so the second await fails and faults the second coroutine
  // only. The first keeps its place and still receives 5 below.
  Task<int> second = AwaitByReference(shared);
  EXPECT_TRUE(second.IsFaulted());
  EXPECT_THROW(second.Result(), std::logic_error);
  Frame();
  EXPECT_EQ(first.Result(), 5);
  // Once complete, it can be awaited again and gives the same value at once.
  Task<int> again = AwaitByReference(shared);
  EXPECT_EQ(again.Result(), 5);

  // A default-constructed task has no coroutine behind it. Awaiting it must fault the awaiter,
  // which would otherwise be left waiting for something that can never finish.
  Task<int> empty;
  EXPECT_TRUE(AwaitByReference(empty).IsFaulted());
}

// ---- timing of the awaitables ----

TEST_F(TaskTest, WaitsResumeOncePerFrameInRegistrationOrder) {
  Trace trace;
  Task<> a = TagEveryFrame(trace, "a");
  Task<> b = TagEveryFrame(trace, "b");
  Frame(3);
  // Both coroutines register again on each pass, and the order a, b has to survive that. Frame
  // numbers start at 1 because the count goes up before the waits resume.
  EXPECT_EQ(trace, (Trace{"a@1", "b@1", "a@2", "b@2", "a@3", "b@3"}));
}

TEST_F(TaskTest, AWaitAwaitedDuringItsOwnPassWaitsForTheNextOne) {
  int steps = 0;
  int fixed = 0;
  int ends = 0;
  engine::Subscription countSteps = app().AddFixedStep([&] { ++steps; });
  Task<> a = CountFixedSteps(fixed);
  Task<> b = CountEndsOfFrame(ends);
  // Five frames of 0.01 s make 0.05 s, enough for two fixed steps but five ends of frame, so the
  // two counters cannot be confused.
  Frames(5, 0.01f);  // a fixed step every other frame
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(fixed, 2);
  EXPECT_EQ(ends, 5);
  Frame(2);  // several fixed steps per frame
  EXPECT_GT(steps, 4);
  // The number of resumes must equal the number of steps, not of frames: with several steps in a
  // frame, the wait is served once in each step.
  EXPECT_EQ(fixed, steps);
}

TEST_F(TaskTest, SecondsWaitsRunOnTheirOwnClock) {
  struct Case {
    const char* name;
    float seconds;
    bool realtime;
    float timeScale;
    int expectedFrames;  // after the start; 0 = not within the frames run
  };
  // Worked through for 0.5 s: at scale 1 each frame adds 0.25 s, giving 2 frames; at scale 0.5 it
  // adds 0.125 s, giving 4; at scale 0 the scaled clock stands still and the wait never comes due.
  // Realtime waits take 2 frames at either scale.
  const Case cases[] = {
      {"scaled", 0.5f, false, 1.0f, 2},
      {"scaled at half speed", 0.5f, false, 0.5f, 4},
      {"scaled while paused", 0.5f, false, 0.0f, 0},
      {"realtime while paused", 0.5f, true, 0.0f, 2},
      {"realtime at double speed", 0.5f, true, 2.0f, 2},
      {"zero still waits for the next frame", 0.0f, false, 1.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Time::SetTimeScale(c.timeScale);
    const std::int64_t start = FrameCount();
    std::int64_t resumed = -1;
    Task<> task = RecordFrameAfterSeconds(c.seconds, c.realtime, resumed);
    EXPECT_FALSE(task.IsCompleted());
    Frame(8);
    // The value -1 survives only if the coroutine never got past its wait, which is what the
    // paused case expects. Its task is destroyed at the end of the round, so the wait does not run
    // on under the next case's time scale.
    EXPECT_EQ(c.expectedFrames == 0 ? -1 : start + c.expectedFrames, resumed);
  }
}

TEST_F(TaskTest, DelayHelpersCompleteAfterTheirTime) {
  struct Case {
    const char* name;
    std::function<Task<>()> make;
    float timeScale;
    int expectedFrames;  // 0 = not within the frames run
  };
  // Delay counts in milliseconds, so 500 is two frames of 0.25 s, while DelaySeconds takes 0.75 s
  // as three frames. The third argument of Delay selects the unscaled clock, which still advances
  // at time scale 0.
  const std::vector<Case> cases = {
      {"Delay in scaled time", [] { return engine::Delay(500); }, 1.0f, 2},
      {"Delay while paused", [] { return engine::Delay(500); }, 0.0f, 0},
      {"Delay ignoring the time scale", [] { return engine::Delay(500, {}, true); }, 0.0f, 2},
      {"DelaySeconds", [] { return engine::DelaySeconds(0.75f); }, 1.0f, 3},
      {"Yield", [] { return engine::Yield(); }, 1.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Time::SetTimeScale(c.timeScale);
    const std::int64_t start = FrameCount();
    std::int64_t done = -1;
    Task<> task = RecordFrameAfter(c.make(), done);
    Frame(6);
    EXPECT_EQ(c.expectedFrames == 0 ? -1 : start + c.expectedFrames, done);
  }

  // A bad argument does not throw out of the call. The exception is stored in the returned task
  // and appears when the result is read or the task is awaited.
  Task<> negative = engine::Delay(-1);
  EXPECT_TRUE(negative.IsFaulted());
  EXPECT_THROW(negative.Result(), std::invalid_argument);
}

// Awaited during Update, before the frame's pass over the waits: even a wait that is
// already due must not resume in the frame it was awaited in.
TEST_F(TaskTest, WaitsAwaitedDuringUpdateResumeInALaterFrameAtTheEarliest) {
  struct Case {
    const char* name;
    std::function<Task<>()> make;
  };
  const std::vector<Case> cases = {
      {"WaitForSeconds(0)", [] { return WaitSeconds(0.0f, false); }},
      {"WaitForSecondsRealtime(0)", [] { return WaitSeconds(0.0f, true); }},
      {"WaitForSeconds of one frame", [] { return WaitSeconds(kDt, false); }},
      {"DelaySeconds(0)", [] { return engine::DelaySeconds(0.0f); }},
      {"Delay(0) ignoring the time scale", [] { return engine::Delay(0, {}, true); }},
      {"Yield", [] { return engine::Yield(); }},
      {"WaitUntil already true", [] { return AwaitUntil([] { return true; }); }},
  };
  const Case* pending = nullptr;
  std::int64_t awaitedIn = -1;
  std::int64_t resumedIn = -1;
  Task<> task;
  test::MakeRecorder(nullptr)->onUpdate = [&](test::Recorder&) {
    if (pending == nullptr) return;
    awaitedIn = FrameCount();
    // Clearing pending in the same expression starts each case only once, although Update runs
    // again in the following frame. Assigning to task also releases the finished task of the
    // previous case.
    task = RecordFrameAfter(std::exchange(pending, nullptr)->make(), resumedIn);
  };
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pending = &c;
    resumedIn = -1;
    Frame();
    // The wait was registered during this frame's Update, before the pass over the waits, so an
    // entry that is already due has to be held back here.
    EXPECT_EQ(resumedIn, -1);
    Frame();
    EXPECT_EQ(resumedIn, awaitedIn + 1);
  }
}

TEST_F(TaskTest, ConditionWaitsCheckOncePerFrameAndNeverCompleteWhenAwaited) {
  int calls = 0;
  bool flag = false;
  Task<> until = AwaitUntil([&] {
    ++calls;
    return flag;
  });
  EXPECT_EQ(calls, 0);  // first checked after the next Update
  Frame(3);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(until.IsCompleted());
  flag = true;
  Frame();
  EXPECT_TRUE(until.IsCompleted());
  Frame();
  // Three checks returned false and the fourth returned true. The extra frame after completion
  // adds none, so a finished wait no longer calls its predicate.
  EXPECT_EQ(calls, 4);

  Task<> alreadyTrue = AwaitUntil([] { return true; });
  Task<> alreadyFalse = AwaitWhile([] { return false; });
  EXPECT_FALSE(alreadyTrue.IsCompleted());
  EXPECT_FALSE(alreadyFalse.IsCompleted());
  Frame();
  EXPECT_TRUE(alreadyTrue.IsCompleted());
  EXPECT_TRUE(alreadyFalse.IsCompleted());

  bool holding = true;
  Task<> whileHolding = AwaitWhile([&] { return holding; });
  Frame(2);
  EXPECT_FALSE(whileHolding.IsCompleted());
  holding = false;
  Frame();
  EXPECT_TRUE(whileHolding.IsCompleted());
}

TEST_F(TaskTest, WaitUntilAsyncCompletesAtOnceWhenThePredicateHolds) {
  // Unlike WaitUntil, this form tests the predicate before suspending, so a condition that already
  // holds costs no frame.
  Task<> now = engine::WaitUntilAsync([] { return true; });
  EXPECT_TRUE(now.IsCompleted());
  Task<> whileNow = engine::WaitWhileAsync([] { return false; });
  EXPECT_TRUE(whileNow.IsCompleted());

  bool ready = false;
  Task<> later = engine::WaitUntilAsync([&] { return ready; });
  Frame();
  EXPECT_FALSE(later.IsCompleted());
  ready = true;
  Frame();
  EXPECT_TRUE(later.IsCompleted());
}

TEST_F(TaskTest, APredicateThatThrowsFaultsTheAwaitingTask) {
  Task<> task = AwaitUntil([]() -> bool { throw std::runtime_error("bad predicate"); });
  Frame();
  ASSERT_TRUE(task.IsFaulted());
  EXPECT_THROW(task.Result(), std::runtime_error);
  // The failed wait must also leave the scheduler, or its predicate would be called again on the
  // next frame for a coroutine that has already ended.
  EXPECT_EQ(Suspended(), 0u);
}

// ---- cancellation ----

TEST_F(TaskTest, ATokenStoppedBeforeTheWaitCancelsAtOnce) {
  for (Kind kind : {Kind::NextFrame, Kind::FixedUpdate, Kind::EndOfFrame, Kind::Seconds, Kind::Realtime,
                    Kind::Until, Kind::While, Kind::Delay, Kind::Yield, Kind::UntilAsync}) {
    SCOPED_TRACE(static_cast<int>(kind));
    std::stop_source source;
    source.request_stop();
    Probe probe;
    // No frame is ticked in this test. The stop is noticed at the await itself, so the unwinding
    // has finished by the time the call returns, and nothing was left in the scheduler.
    Task<> task = Probed(kind, source.get_token(), probe);
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_TRUE(probe.caught);
    EXPECT_FALSE(probe.resumed);
    EXPECT_EQ(probe.exits, 1);
    EXPECT_EQ(Suspended(), 0u);
  }
}

TEST_F(TaskTest, ATokenStoppedDuringTheWaitCancelsWithinAFrameAndUnwinds) {
  for (Kind kind : {Kind::NextFrame, Kind::FixedUpdate, Kind::EndOfFrame, Kind::Seconds, Kind::Realtime,
                    Kind::Until, Kind::While, Kind::Delay, Kind::Yield, Kind::UntilAsync}) {
    SCOPED_TRACE(static_cast<int>(kind));
    std::stop_source source;
    Probe probe;
    Task<> task = Probed(kind, source.get_token(), probe);
    ASSERT_FALSE(task.IsCompleted());
    // Requesting the stop is not expected to finish the task by itself; the next frame delivers
    // it. For NextFrame and Yield that is also the frame in which they come due, and resumed must
    // still stay false.
    source.request_stop();
    Frame();
    ASSERT_TRUE(task.IsCanceled());
    EXPECT_TRUE(probe.caught);
    EXPECT_FALSE(probe.resumed);
    EXPECT_EQ(probe.exits, 1);
    EXPECT_EQ(Suspended(), 0u);
    try {
      task.Result();
      ADD_FAILURE() << "no cancellation rethrown";
    } catch (const engine::OperationCanceledException& e) {
      EXPECT_STREQ(e.what(), "The operation was canceled.");
    }
  }
}

// ---- lifetime ----

TEST_F(TaskTest, DestroyingASuspendedTaskDestroysItsFrameAndChildrenAndWaits) {
  int exits = 0;
  bool resumed = false;
  {
    Task<> task = AwaitsLongWait(exits, resumed);
    Frame();
    // Two coroutines are suspended but only one wait is counted: the child holds the timer, while
    // the parent awaits a task and has nothing registered with the scheduler.
    EXPECT_EQ(Suspended(), 1u);
    EXPECT_EQ(exits, 0);
  }
  EXPECT_EQ(exits, 2);
  EXPECT_EQ(Suspended(), 0u);
  EXPECT_FALSE(resumed);
}

TEST_F(TaskTest, AnAwaitedTaskOwnedElsewhereSurvivesItsAwaiterAndViceVersa) {
  // The awaiter dies first: the child finishes without resuming it.
  Task<int> child = ValueAfterFrames(7);
  {
    // The parent is destroyed at the end of this block while the child still waits. The child must
    // drop its link to the parent, or finishing would resume a freed frame.
    Task<int> parent = AwaitByReference(child);
    ASSERT_FALSE(parent.IsCompleted());
  }
  Frame();
  EXPECT_EQ(child.Result(), 7);

  // The child dies first: the awaiter stays suspended and can still be destroyed.
  auto other = std::make_unique<Task<int>>(ValueAfterFrames(8));
  Task<int> waiting = AwaitByReference(*other);
  // Destroying the child removes its frame wait, so nothing remains that could resume the awaiter.
  // It stays incomplete rather than being faulted or canceled.
  other.reset();
  EXPECT_EQ(Suspended(), 0u);
  Frame(2);
  EXPECT_FALSE(waiting.IsCompleted());
}

TEST_F(TaskTest, ForgottenTasksFreeThemselvesAndLogOnlyRealFailures) {
  int exits = 0;
  // This task has failed before Forget is called, so Forget itself has to report the stored
  // exception; no later resume would do it.
  FailAfterFrames(0, "failed at once", exits).Forget();
  EXPECT_EQ(log().Errors(), std::vector<std::string>{"failed at once"});
  EXPECT_EQ(exits, 1);
  log().Clear();

  FailAfterFrames(1, "failed later", exits).Forget();
  FailAfterFrames(2, "", exits).Forget();
  std::stop_source source;
  Probe canceled;
  Probed(Kind::Seconds, source.get_token(), canceled).Forget();
  EXPECT_TRUE(log().lines().empty());
  Frame();
  ASSERT_EQ(log().lines().size(), 1u);
  EXPECT_EQ(log().lines()[0].type, engine::LogType::Exception);
  EXPECT_EQ(log().lines()[0].text, "failed later");
  // Only the one-frame failure has ended since the first check, taking exits from 1 to 2. The
  // two-frame task ends silently in the next frame and makes it 3, while the canceled one counts
  // in its own probe.
  EXPECT_EQ(exits, 2);
  source.request_stop();
  Frame();
  EXPECT_EQ(exits, 3);
  EXPECT_TRUE(canceled.caught);
  EXPECT_EQ(canceled.exits, 1);
  EXPECT_EQ(log().lines().size(), 1u);  // the cancellation is silent
  EXPECT_EQ(Suspended(), 0u);
}

TEST_F(TaskTest, WhenAllWaitsForEveryTaskThenRethrowsTheFirstFailureInListOrder) {
  int exits = 0;
  std::vector<Task<>> tasks;
  tasks.push_back(FailAfterFrames(1, "", exits));
  tasks.push_back(FailAfterFrames(3, "late", exits));
  tasks.push_back(FailAfterFrames(2, "early", exits));
  Task<> all = engine::WhenAll(std::move(tasks));
  // The tasks end after frames 1, 3 and 2. After two frames "early" has already failed, yet the
  // combined task must keep waiting for the one still running.
  Frame(2);
  EXPECT_FALSE(all.IsCompleted());
  Frame();
  ASSERT_TRUE(all.IsFaulted());
  try {
    all.Result();
  } catch (const std::runtime_error& e) {
    // "late" comes second in the list and "early" third, so "late" is rethrown although it failed
    // one frame later.
    EXPECT_STREQ(e.what(), "late");
  }
  EXPECT_EQ(exits, 3);

  EXPECT_TRUE(engine::WhenAll({}).IsCompleted());
}

// ---- applications ----

TEST(TaskApplicationTest, WaitsBelongToTheApplicationTheyWereAwaitedIn) {
  engine::Application a;
  engine::Application b;
  Trace trace;
  Task<> inA, inB;
  {
    engine::Application::Scope scope(a);
    inA = TagEveryFrame(trace, "a");
  }
  {
    engine::Application::Scope scope(b);
    inB = TagEveryFrame(trace, "b");
  }
  a.Tick(0.02f);
  a.Tick(0.02f);
  b.Tick(0.02f);
  // Each wait stays with the application that was current when it was awaited, even after the
  // scope has closed. The tag b@1 shows separate frame counts too: the two ticks of a do not
  // advance b.
  EXPECT_EQ(trace, (Trace{"a@1", "a@2", "b@1"}));
}

TEST(TaskApplicationTest, AwaitingAFrameWaitWithoutAnApplicationFaultsTheTask) {
  // The case depends on no application being current, so a scope left open elsewhere stops the
  // test here instead of giving a misleading result.
  ASSERT_EQ(engine::Application::Current(), nullptr);
  Task<int> task = ValueAfterFrames(1);
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_THROW(task.Result(), std::logic_error);
}

TEST(TaskApplicationTest, TasksSuspendedWhenTheApplicationGoesAwayAreFreedSafely) {
  int exits = 0;
  bool resumed = false;
  Task<> held;
  {
    engine::Application app;
    engine::Application::Scope scope(app);
    held = AwaitsLongWait(exits, resumed);
    LongWait(exits).Forget();
    FailAfterFrames(5, "never reached", exits).Forget();
    app.Tick(0.02f);
    // Three timers or frame waits: the child of held and the two forgotten coroutines. The parent
    // in held waits on its child and is not counted.
    EXPECT_EQ(app.scheduler().Suspended(), 3u);
  }
  EXPECT_EQ(exits, 2);  // the forgotten ones went with the application
  held = {};            // outlived it: destroying it must not reach the dead scheduler
  // The two destroyed with the application plus the parent and child in held make 4. The counter
  // is declared before held, so it is still alive when their destructors write to it.
  EXPECT_EQ(exits, 4);
  EXPECT_FALSE(resumed);
}

// ---- frames ----

// A frame of about Bytes bytes: the local lives across the suspension, so it is kept in the frame.
template <std::size_t Bytes>
Task<int> HoldsBytes(int seed) {
  std::array<unsigned char, Bytes> bytes{};
  // The bytes depend on the seed and wrap at 256, so two frames sharing memory would very likely
  // spoil each other's sums. For seed 0 and 40 bytes the sum is 0 + 1 + ... + 39 = 780.
  for (std::size_t i = 0; i < Bytes; ++i) bytes[i] = static_cast<unsigned char>(seed + i);
  co_await engine::NextFrame{};
  int sum = 0;
  for (unsigned char b : bytes) sum += b;
  co_return sum;
}

template <std::size_t Bytes>
int ExpectedSum(int seed) {
  int sum = 0;
  for (std::size_t i = 0; i < Bytes; ++i) sum += static_cast<unsigned char>(seed + i);
  return sum;
}

// Recycled frames must come back whole whatever their size and whichever thread frees
// them: frames made on one thread and freed on another, then made again, keep their values.
TEST(TaskFrameTest, FramesOfEverySizeSurviveBeingFreedOnAnotherThread) {
  std::vector<Task<int>> made;
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) {
      made.push_back(Twice(i));  // completes at once: no application needed
      made.push_back(HoldsBytes<40>(i));
      made.push_back(HoldsBytes<700>(i));
      made.push_back(HoldsBytes<5000>(i));  // too large to recycle
    }
  });
  // The vector is filled by the worker without a lock, so it may be read only after the join.
  worker.join();
  // Each round pushed four tasks with Twice first, so round i starts at index 4 * i: index 12
  // holds 6. The HoldsBytes tasks are not read, because without an application they fault at their
  // wait; only their frames matter here.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(made[4 * static_cast<std::size_t>(i)].Result(), 2 * i);
  made.clear();  // freed here, on the main thread

  engine::Application app;
  engine::Application::Scope scope(app);
  std::vector<Task<int>> again;
  for (int i = 0; i < 100; ++i) {
    again.push_back(HoldsBytes<40>(i));
    again.push_back(HoldsBytes<700>(i));
    again.push_back(HoldsBytes<5000>(i));
  }
  app.Tick(0.02f);
  app.Tick(0.02f);
  for (int i = 0; i < 100; ++i) {
    const auto at = 3 * static_cast<std::size_t>(i);
    // Checked before reading the result, which would throw on an unfinished task. Rounds hold
    // three tasks here, so round i starts at index 3 * i.
    ASSERT_TRUE(again[at].IsCompleted());
    EXPECT_EQ(again[at].Result(), ExpectedSum<40>(i));
    EXPECT_EQ(again[at + 1].Result(), ExpectedSum<700>(i));
    EXPECT_EQ(again[at + 2].Result(), ExpectedSum<5000>(i));
  }
}

}  // namespace
}  // namespace tarn
