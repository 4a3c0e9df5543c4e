#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

constexpr float kDt = 0.02f;

using Adder = Subscription (PhysicsWorld::*)(std::function<void(float)>);
struct ListKind {
  const char* name;
  Adder add;
};
const ListKind kKinds[] = {
    {"pre-step", &PhysicsWorld::AddPreStepCallback},
    {"post-step", &PhysicsWorld::AddPostStepCallback},
};

class StepCallbackListTest : public test::AppFixture {
 protected:
  Subscription Add(const ListKind& kind, std::function<void(float)> fn) {
    return (PhysicsWorld::Get().*kind.add)(std::move(fn));
  }
  void Step() { PhysicsWorld::Get().Simulate(kDt); }
};

TEST_F(StepCallbackListTest, OneAddedDuringAStepRunsFromTheNextStep) {
  for (const ListKind& kind : kKinds) {
    std::vector<std::string> calls;
    std::vector<Subscription> added;
    Subscription first = Add(kind, [&](float) {
      calls.emplace_back("first");
      // Enough additions to move the list's storage while it is being walked.
      if (added.empty())
        for (int i = 0; i < 40; ++i)
          added.push_back(Add(kind, [&calls, i](float) { calls.emplace_back(std::to_string(i)); }));
    });
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"})) << kind.name;
    calls.clear();
    Step();
    ASSERT_EQ(calls.size(), 41u) << kind.name;
    EXPECT_EQ(calls.front(), "first");
    EXPECT_EQ(calls.back(), "39");
  }
}

// The engine's one rule for a callback list that changes while it runs, as engine::Event
// has it: a callback removed by an earlier one in the same step is not called.
TEST_F(StepCallbackListTest, OneRemovedDuringAStepIsSkippedAtOnce) {
  for (const ListKind& kind : kKinds) {
    std::vector<std::string> calls;
    Subscription second;
    Subscription self;
    Subscription first = Add(kind, [&](float) {
      calls.emplace_back("first");
      second.Reset();
    });
    second = Add(kind, [&](float) { calls.emplace_back("second"); });
    self = Add(kind, [&, text = std::string("self")](float) {
      calls.emplace_back(text);
      self.Reset();  // its own closure must outlive the call
      calls.emplace_back(text + " after reset");
    });
    Subscription last = Add(kind, [&](float) { calls.emplace_back("last"); });
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "self after reset", "last"})) << kind.name;
    calls.clear();
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"})) << kind.name;
    first.Reset();
    last.Reset();
    last.Reset();
    calls.clear();
    Step();
    EXPECT_TRUE(calls.empty()) << kind.name;
  }
}

// A callback that throws is logged; the ones after it and the step itself go on.
TEST_F(StepCallbackListTest, OneThatThrowsIsLoggedAndTheOthersStillRun) {
  for (const ListKind& kind : kKinds) {
    log().Clear();
    std::vector<std::string> calls;
    Subscription failing = Add(kind, [&](float) {
      calls.emplace_back("failing");
      throw std::runtime_error("step callback failed");
    });
    Subscription next = Add(kind, [&](float) { calls.emplace_back("next"); });
    const std::uint64_t before = PhysicsWorld::Get().stepCount();
    Step();
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"failing", "next", "failing", "next"})) << kind.name;
    EXPECT_EQ(PhysicsWorld::Get().stepCount(), before + 2) << kind.name;
    EXPECT_EQ(log().Count("step callback failed"), 2u) << kind.name;
  }
}

}  // namespace
}  // namespace tarn::engine
