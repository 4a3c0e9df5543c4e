#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// The frame, fixed and end-of-frame lists share one implementation; each case runs on all three.
struct ListKind {
  const char* name;
  Subscription (Application::*add)(std::function<void()>);
};
const ListKind kKinds[] = {
    {"frame", &Application::AddFrameStep},
    {"fixed", &Application::AddFixedStep},
    {"end of frame", &Application::AddEndOfFrameStep},
};

class StepListTest : public test::AppFixture {
 protected:
  // One frame long enough for exactly one fixed step.
  void Frame() { Tick(app().time().fixedDeltaTime); }
  Subscription Add(const ListKind& kind, std::function<void()> step) {
    return (app().*kind.add)(std::move(step));
  }
};

TEST_F(StepListTest, AStepAddedDuringARunWaitsForTheNextRun) {
  for (const ListKind& kind : kKinds) {
    std::vector<std::string> calls;
    std::vector<Subscription> added;
    Subscription first = Add(kind, [&] {
      calls.emplace_back("first");
      // Enough additions to move the list's storage while it is being walked.
      if (added.empty())
        for (int i = 0; i < 40; ++i)
          added.push_back(Add(kind, [&calls, i] { calls.push_back(std::to_string(i)); }));
    });
    Subscription last = Add(kind, [&] { calls.emplace_back("last"); });
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"})) << kind.name;
    calls.clear();
    Frame();
    ASSERT_EQ(calls.size(), 42u) << kind.name;
    EXPECT_EQ(calls[0], "first");
    EXPECT_EQ(calls[1], "last");
    EXPECT_EQ(calls[41], "39");
  }
}

// The engine's one rule for a list that changes while it runs: a step removed by an
// earlier one is not called in that run, and a step may remove itself while it runs.
TEST_F(StepListTest, AStepRemovedDuringARunIsSkippedAtOnce) {
  for (const ListKind& kind : kKinds) {
    std::vector<std::string> calls;
    Subscription second;
    Subscription self;
    Subscription first = Add(kind, [&] {
      calls.emplace_back("first");
      second.Reset();
    });
    second = Add(kind, [&] { calls.emplace_back("second"); });
    self = Add(kind, [&, text = std::string("self")] {
      calls.push_back(text);
      self.Reset();  // its own closure must outlive the call
      calls.push_back(text + " after reset");
    });
    Subscription last = Add(kind, [&] { calls.emplace_back("last"); });
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "self after reset", "last"})) << kind.name;
    calls.clear();
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"})) << kind.name;
    first.Reset();
    first.Reset();  // twice is harmless
    last.Reset();
    calls.clear();
    Frame();
    EXPECT_TRUE(calls.empty()) << kind.name;
  }
}

TEST_F(StepListTest, AThrowingStepIsLoggedAndTheRestStillRun) {
  int after = 0;
  Subscription bad = app().AddFrameStep([] { throw std::runtime_error("step failed"); });
  Subscription good = app().AddFrameStep([&] { ++after; });
  Frame();
  Frame();
  EXPECT_EQ(after, 2);
  EXPECT_EQ(log().Count("step failed"), 2u);
  bad.Reset();
  Frame();
  EXPECT_EQ(after, 3);
}

// A subscription kept by something that outlives the application (a state object of
// another application, a test's member) must not write into the freed list when it goes.
// The sanitizer build sees the write; here the application's memory is reused at once.
TEST(StepListLifetimeTest, ASubscriptionOutlivingItsApplicationIsHarmless) {
  for (const ListKind& kind : kKinds) {
    std::vector<Subscription> kept;
    int calls = 0;
    {
      Application app;
      Application::Scope scope(app);
      kept.push_back((app.*kind.add)([&calls] { ++calls; }));
      kept.push_back((app.*kind.add)([&calls] { ++calls; }));
      app.Tick(app.time().fixedDeltaTime);
    }
    // What would have been freed list storage is now another application's.
    Application reused;
    Application::Scope scope(reused);
    Subscription live = (reused.*kind.add)([&calls] { calls += 10; });
    kept.clear();
    reused.Tick(reused.time().fixedDeltaTime);
    EXPECT_EQ(calls, 12) << kind.name;
  }
}

}  // namespace
}  // namespace tarn::engine
