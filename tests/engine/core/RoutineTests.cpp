/*
 * Checks when coroutines owned by a component resume, what stops them, and that a stopped one is
 * destroyed rather than left waiting. Small coroutines near the top append marks to a Trace, and
 * those that hold a ScopeCounter raise a counter when their coroutine frame goes. The tests start
 * them on a Recorder, step the application with Frame, then compare the marks, the counter and the
 * scheduler's number of suspended waits. Marks end in "@" and the frame number, which keeps
 * counting through a test, so both order and timing are compared. Coroutines hold references to
 * the trace and counter, so these must outlive them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TaskTestHelpers.h"
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::Coroutine;
using engine::Task;
using test::MakeRecorder;
using test::Mark;
using test::Recorder;
using test::ScopeCounter;
using test::Trace;

// One fixed step per frame at this dt, so the trace reads frame by frame.
constexpr float kDt = 0.02f;

class RoutineTest : public test::AppFixture {
 protected:
  // Routines still running at the end write to trace and exits when destroyed, so
  // they go before these members do.
  ~RoutineTest() override { app().Shutdown(); }

  void Frame(int n = 1) { Frames(n, kDt); }
  std::size_t Suspended() { return app().scheduler().Suspended(); }

  Trace trace;
  // Goes up by one for each coroutine frame holding a ScopeCounter that is destroyed, whether it
  // ran to its end or was dropped while suspended.
  int exits = 0;
};

// Goes through each kind of wait once. The steps depend on where in the frame the previous wait
// resumed, so reordering the awaits changes the frame numbers expected in
// AwaitablesResumeAtTheirPointOfTheFrame.
Task<> Ordered(Trace& trace) {
  Mark(trace, "routine started");
  co_await engine::NextFrame{};
  Mark(trace, "after NextFrame");
  co_await engine::WaitForEndOfFrame{};
  Mark(trace, "after WaitForEndOfFrame");
  co_await engine::WaitForFixedUpdate{};
  Mark(trace, "after WaitForFixedUpdate");
  co_await engine::NextFrame{};  // awaited before this frame's Update: still the next frame
  Mark(trace, "after second NextFrame");
  // The condition holds from the outset, yet the wait still suspends: awaited in frame 4, it
  // resumes after Update in frame 5.
  co_await engine::WaitUntil([] { return true; });
  Mark(trace, "after WaitUntil");
}

// Has no way out of its loop, so exits rises only when something destroys the suspended coroutine.
// The tag is taken by value because it is read again on every frame, long after the caller's
// argument has gone.
Task<> Ticking(Trace& trace, std::string tag, int& exits) {
  ScopeCounter local(exits);
  for (;;) {
    co_await engine::NextFrame{};
    Mark(trace, tag);
  }
}

Task<> Inner(Trace& trace, int& exits) {
  ScopeCounter local(exits);
  for (int i = 0; i < 2; ++i) {
    co_await engine::NextFrame{};
    Mark(trace, "inner");
  }
}

// Resumes in the same frame in which Inner finishes, so "inner@2" is followed by "outer@2". With
// stayAfterwards it stays suspended after that instead of finishing.
Task<> Outer(Trace& trace, int& exits, bool stayAfterwards) {
  ScopeCounter local(exits);
  co_await Inner(trace, exits);  // the engine's "yield return StartCoroutine(inner)"
  Mark(trace, "outer");
  if (stayAfterwards) co_await engine::WaitForSeconds(100.0f);
}

// If stop ends this very routine, the second NextFrame is where it is destroyed and the last mark
// is missing. If stop ends some other routine, this one carries on and writes all three marks.
Task<> StopsItself(Trace& trace, int& exits, std::function<void()> stop) {
  ScopeCounter local(exits);
  co_await engine::NextFrame{};
  Mark(trace, "before stop");
  stop();
  Mark(trace, "after stop");  // runs on to the next suspension, as the engine's routines do
  co_await engine::NextFrame{};
  Mark(trace, "resumed after stop");
}

Task<> FailsAfterAFrame(std::string message) {
  co_await engine::NextFrame{};
  throw std::runtime_error(message);
}

Task<> CanceledAfterAFrame(std::stop_token token) { co_await engine::WaitForSeconds(100.0f, token); }

// Calls run from a destructor, so run must not be empty: the exception from calling an empty
// std::function would leave the destructor and terminate the program.
struct OnExit {
  std::function<void()> run;
  ~OnExit() { run(); }
};

// Runs `onExit` when its frame goes, however it goes.
Task<> RunsOnExit(std::function<void()> onExit, int& exits) {
  ScopeCounter local(exits);
  // Declared after the counter and so destroyed before it: onExit runs first, and only then does
  // exits go up.
  OnExit hook{std::move(onExit)};
  co_await engine::WaitForSeconds(100.0f);
}

Task<> Finishes(int& exits) {
  ScopeCounter local(exits);
  co_return;
}

TEST_F(RoutineTest, AwaitablesResumeAtTheirPointOfTheFrame) {
  Recorder* r = MakeRecorder(&trace, "recorder", true);
  // Started from within Start, the routine runs to its first await right there, which puts
  // "routine started@1" ahead of "FixedUpdate@1".
  r->onStart = [&](Recorder& self) { engine::StartCoroutine(self, Ordered(trace)); };
  Frame(5);
  // clang-format off
  const Trace expected = {
      "routine started@1", "FixedUpdate@1", "Update@1", "LateUpdate@1",
      "FixedUpdate@2", "Update@2", "after NextFrame@2", "LateUpdate@2", "after WaitForEndOfFrame@2",
      "FixedUpdate@3", "after WaitForFixedUpdate@3", "Update@3", "LateUpdate@3",
      "FixedUpdate@4", "Update@4", "after second NextFrame@4", "LateUpdate@4",
      "FixedUpdate@5", "Update@5", "after WaitUntil@5", "LateUpdate@5",
  };
  // clang-format on
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(Suspended(), 0u);
}

TEST_F(RoutineTest, ARoutineStopsWithItsOwnerAndNeverResumesAgain) {
  struct Case {
    const char* name;
    std::function<void(Recorder&, const Coroutine&)> stop;
    int ticksAfterStop;  // Destroy waits for the end of the frame
  };
  // Each entry is one way to end a routine from outside it. All but the component's Destroy take
  // effect before the next frame's tick.
  const std::vector<Case> cases = {
      {"component disabled", [](Recorder& r, const Coroutine&) { r.SetEnabled(false); }, 0},
      {"object deactivated", [](Recorder& r, const Coroutine&) { r.gameObject()->SetActive(false); }, 0},
      {"parent deactivated",
       [](Recorder& r, const Coroutine&) { r.transform()->parent()->gameObject()->SetActive(false); }, 0},
      {"component destroyed", [](Recorder& r, const Coroutine&) { engine::Destroy(&r); }, 1},
      {"object destroyed at once",
       [](Recorder& r, const Coroutine&) { engine::DestroyImmediate(r.gameObject()); }, 0},
      {"StopAllCoroutines", [](Recorder& r, const Coroutine&) { engine::StopAllCoroutines(r); }, 0},
      {"StopCoroutine by handle", [](Recorder& r, const Coroutine& c) { engine::StopCoroutine(r, c); }, 0},
      {"StopCoroutine by name", [](Recorder& r, const Coroutine&) { engine::StopCoroutine(r, "ticking"); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    int exits = 0;
    auto* parent = engine::GameObject::Create("parent");
    Recorder* r = MakeRecorder(&trace);
    r->transform()->SetParent(parent->transform());
    const Coroutine routine = engine::StartCoroutine(*r, "ticking", Ticking(trace, "tick", exits));
    ASSERT_TRUE(routine);
    // The routine was started between frames and is already waiting, so the first of these frames
    // gives its first tick.
    Frame(2);
    ASSERT_EQ(trace.size(), 2u);
    c.stop(*r, routine);
    Frame(3);
    // For Destroy, the first of the three frames still ticks before the component goes, giving 2 +
    // 1 = 3 entries; the other cases stay at 2.
    EXPECT_EQ(trace.size(), 2u + c.ticksAfterStop);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(Suspended(), 0u);
    // Some cases have already destroyed r or its object, so clean-up goes through the parent and r
    // is not touched again.
    engine::DestroyImmediate(parent);
  }
}

TEST_F(RoutineTest, ReEnablingTheOwnerDoesNotRestartItsRoutines) {
  Recorder* r = MakeRecorder(&trace);
  engine::StartCoroutine(*r, Ticking(trace, "tick", exits));
  Frame();
  // Disabling destroys the routine instead of pausing it. No frame runs between the two calls, so
  // even an owner that is enabled again by the next frame has lost it.
  r->SetEnabled(false);
  r->SetEnabled(true);
  Frame(2);
  EXPECT_EQ(trace, Trace{"tick@1"});
}

// A disabled component may still run routines; deactivating its object stops them even
// though no OnDisable comes (it was disabled already), on the object and under a parent.
TEST_F(RoutineTest, ADisabledOwnersRoutinesStopWhenItsObjectIsDeactivated) {
  for (const bool viaParent : {false, true}) {
    SCOPED_TRACE(viaParent ? "parent deactivated" : "object deactivated");
    Trace local;
    int localExits = 0;
    auto* parent = engine::GameObject::Create("parent");
    Recorder* r = MakeRecorder(&local);
    r->transform()->SetParent(parent->transform());
    r->SetEnabled(false);
    ASSERT_TRUE(engine::StartCoroutine(*r, Ticking(local, "tick", localExits)));
    Frame();
    ASSERT_EQ(local.size(), 1u) << "a disabled owner's routine runs";
    (viaParent ? parent : r->gameObject())->SetActive(false);
    // Checked with no frame in between: deactivation destroys the routine during the SetActive
    // call.
    EXPECT_EQ(localExits, 1);
    (viaParent ? parent : r->gameObject())->SetActive(true);
    // The owner is now active and enabled again, so the lack of further ticks means that the
    // routine is gone and not just held back.
    r->SetEnabled(true);
    Frame(2);
    EXPECT_EQ(local.size(), 1u);
    EXPECT_EQ(Suspended(), 0u);
    engine::DestroyImmediate(parent);
  }
}

TEST_F(RoutineTest, StopByNameOrHandleTouchesOnlyThatOwnersMatchingRoutines) {
  Recorder* first = MakeRecorder(&trace, "first");
  Recorder* second = MakeRecorder(&trace, "second");
  // A name need not be unique on an owner: stopping "a" ends both of first's routines with that
  // name, while second's "a" runs on.
  engine::StartCoroutine(*first, "a", Ticking(trace, "first.a1", exits));
  engine::StartCoroutine(*first, "a", Ticking(trace, "first.a2", exits));
  const Coroutine b = engine::StartCoroutine(*first, "b", Ticking(trace, "first.b", exits));
  engine::StartCoroutine(*first, Ticking(trace, "first.unnamed", exits));
  engine::StartCoroutine(*second, "a", Ticking(trace, "second.a", exits));

  engine::StopCoroutine(*first, "a");
  engine::StopCoroutine(*first, "");           // unnamed routines are stopped by handle only
  engine::StopCoroutine(*second, b);           // not second's routine
  engine::StopCoroutine(*first, Coroutine{});  // never started
  Frame();
  EXPECT_EQ(trace, (Trace{"first.b@1", "first.unnamed@1", "second.a@1"}));
  // Just the two named "a" on first have ended; the three calls after that stop destroyed nothing.
  EXPECT_EQ(exits, 2);

  trace.clear();
  // The handle that had no effect when passed with second works with its real owner.
  engine::StopCoroutine(*first, b);
  Frame();
  EXPECT_EQ(trace, (Trace{"first.unnamed@2", "second.a@2"}));
}

TEST_F(RoutineTest, AStopMadeByAStoppedRoutinesExitEndsThoseRoutinesToo) {
  Recorder* r = MakeRecorder(&trace);
  engine::StartCoroutine(*r, "kept", Ticking(trace, "kept", exits));
  for (int round = 1; round <= 2; ++round) {
    engine::StartCoroutine(*r, "b", Ticking(trace, "b", exits));
    // Destroying this routine calls StopCoroutine for "b" on the same owner, so one stop runs
    // inside another.
    const Coroutine a =
        engine::StartCoroutine(*r, RunsOnExit([r] { engine::StopCoroutine(*r, "b"); }, exits));
    Frame();
    engine::StopCoroutine(*r, a);
    // Each round ends "a" and "b", so the count is 2 and then 4, while "kept" ticks through both
    // rounds.
    EXPECT_EQ(exits, 2 * round) << "the stopped routine and the one its exit stopped, round " << round;
  }
  trace.clear();
  Frame();
  EXPECT_EQ(trace, Trace{"kept@3"});
}

TEST_F(RoutineTest, ARoutineMayAwaitANestedRoutine) {
  Recorder* r = MakeRecorder(&trace);
  engine::StartCoroutine(*r, Outer(trace, exits, false));
  Frame(3);
  EXPECT_EQ(trace, (Trace{"inner@1", "inner@2", "outer@2"}));
  EXPECT_EQ(exits, 2);
  EXPECT_EQ(Suspended(), 0u);

  // Stopping the outer routine while the inner one waits destroys both.
  trace.clear();
  engine::StartCoroutine(*r, Outer(trace, exits, true));
  Frame();
  r->SetEnabled(false);
  // Two from the first run, which finished, plus the inner and outer frames destroyed here at once
  // by the disable.
  EXPECT_EQ(exits, 4);
  EXPECT_EQ(Suspended(), 0u);
  Frame(3);
  EXPECT_EQ(trace, Trace{"inner@4"});
}

TEST_F(RoutineTest, ARoutineStoppedFromInsideItselfEndsAtItsNextSuspension) {
  struct Case {
    const char* name;
    std::function<void(Recorder&)> stop;
  };
  const std::vector<Case> cases = {
      {"disables its owner", [](Recorder& r) { r.SetEnabled(false); }},
      {"deactivates its object", [](Recorder& r) { r.gameObject()->SetActive(false); }},
      {"stops all routines of its owner", [](Recorder& r) { engine::StopAllCoroutines(r); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    int exits = 0;
    Recorder* r = MakeRecorder(&trace);
    // The routine keeps a reference to c, which is an element of cases and so outlives it, and a
    // copy of the pointer r.
    engine::StartCoroutine(*r, StopsItself(trace, exits, [&c, r] { c.stop(*r); }));
    Frame(3);
    ASSERT_EQ(trace.size(), 2u);
    // Cutting to the text's length drops the frame suffix, which differs by case: three frames per
    // case on one application put the marks in frames 1, 4 and 7.
    EXPECT_EQ(trace[0].substr(0, 11), "before stop");
    EXPECT_EQ(trace[1].substr(0, 10), "after stop");
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(Suspended(), 0u);
    engine::DestroyImmediate(r->gameObject());
  }
}

TEST_F(RoutineTest, ARoutineStoppedByAnotherInTheSamePassDoesNotRunInIt) {
  Recorder* stopper = MakeRecorder(&trace, "stopper");
  Recorder* victim = MakeRecorder(&trace, "victim");
  engine::StartCoroutine(*stopper,
                         StopsItself(trace, exits, [victim] { engine::StopAllCoroutines(*victim); }));
  // Started second, so it is still due in frame 1 when the stopper resumes and stops it;
  // "victim@1" must not appear.
  engine::StartCoroutine(*victim, Ticking(trace, "victim", exits));
  Frame(2);
  EXPECT_EQ(trace, (Trace{"before stop@1", "after stop@1", "resumed after stop@2"}));
  EXPECT_EQ(exits, 2);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsAnError) {
  Recorder* r = MakeRecorder(&trace, "Garage Door");
  r->gameObject()->SetActive(false);
  const Coroutine routine = engine::StartCoroutine(*r, Ticking(trace, "tick", exits));
  EXPECT_FALSE(routine);
  // The refused routine had already reached its ScopeCounter, and its frame is destroyed instead
  // of staying suspended.
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(Suspended(), 0u);
  EXPECT_EQ(log().Errors(),
            std::vector<std::string>{
                "Coroutine couldn't be started because the the game object 'Garage Door' is inactive!"});

  // A disabled component on an active object may still start routines.
  Recorder* disabled = MakeRecorder(&trace, "disabled");
  disabled->SetEnabled(false);
  EXPECT_TRUE(engine::StartCoroutine(*disabled, Ticking(trace, "tick", exits)));
}

TEST_F(RoutineTest, ARoutineThatEndsAtOnceStillCountsAsStarted) {
  Recorder* r = MakeRecorder(nullptr);
  const Coroutine routine = engine::StartCoroutine(*r, Finishes(exits));
  EXPECT_TRUE(routine);
  EXPECT_EQ(exits, 1);
  // The handle is valid but its routine has finished, so this stop has nothing to end and exits
  // stays at 1.
  engine::StopCoroutine(*r, routine);
  EXPECT_EQ(Suspended(), 0u);
}

TEST_F(RoutineTest, ExceptionsEscapingARoutineAreLoggedAgainstItsOwner) {
  Recorder* r = MakeRecorder(nullptr);
  std::vector<std::pair<std::string, const engine::Object*>> exceptions;
  auto sub = app().logMessageReceived.Subscribe(
      [&](engine::LogType type, const std::string& text, const engine::Object* context) {
        if (type == engine::LogType::Exception) exceptions.emplace_back(text, context);
      });
  std::stop_source source;
  engine::StartCoroutine(*r, FailsAfterAFrame("wheel fell off"));
  engine::StartCoroutine(*r, CanceledAfterAFrame(source.get_token()));
  // Ends the 100 second wait early. A cancelled routine finishes without an Exception entry, so
  // only the thrown error is expected below.
  source.request_stop();
  Frame(2);
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_EQ(exceptions[0].first, "wheel fell off");
  // The context is the component that owns the routine, not its game object.
  EXPECT_EQ(exceptions[0].second, r);
  EXPECT_EQ(Suspended(), 0u);
}

TEST(RoutineTeardownTest, DestroyingTheApplicationFreesEverySuspendedRoutine) {
  // Declared outside the block because routines still write to them while the application is being
  // destroyed.
  int exits = 0;
  Trace trace;
  {
    engine::Application app;
    engine::Application::Scope scope(app);
    Recorder* r = MakeRecorder(&trace);
    Recorder* other = MakeRecorder(&trace, "other");
    engine::StartCoroutine(*r, Outer(trace, exits, true));
    engine::StartCoroutine(*r, "ticking", Ticking(trace, "tick", exits));
    // Stops its own owner's routines again while they are being stopped.
    engine::StartCoroutine(*r, RunsOnExit([r] { engine::StopAllCoroutines(*r); }, exits));
    engine::StartCoroutine(*other, Ticking(trace, "other", exits));
    Finishes(exits).Forget();
    RunsOnExit([] {}, exits).Forget();
    app.Tick(kDt);
    // Six coroutine frames are alive but five waits are counted: Outer is waiting on Inner, and of
    // the two only Inner waits in the scheduler.
    EXPECT_EQ(app.scheduler().Suspended(), 5u);
    EXPECT_EQ(exits, 1);
  }
  // One from Finishes before the teardown, plus the six frames alive at that point: Outer, Inner,
  // two Ticking and two RunsOnExit, one of which was forgotten and has no owner.
  EXPECT_EQ(exits, 7);
}

}  // namespace
}  // namespace tarn
