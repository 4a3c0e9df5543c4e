/*
 * Checks how an event keeps and calls its handlers: in the order added, with the list changing
 * while a call is under way, and through subscriptions that remove their handler when reset or
 * destroyed. Handlers write to local counters or lists, which the tests compare after the calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace tarn::engine {
namespace {

TEST(EventTest, HandlersRunInSubscriptionOrderWithArguments) {
  Event<int, const std::string&> e;
  std::vector<std::string> seen;
  e.Add([&](int n, const std::string& s) { seen.push_back("a" + std::to_string(n) + s); });
  e.Add([&](int n, const std::string& s) { seen.push_back("b" + std::to_string(n) + s); });
  e.Invoke(1, "x");
  EXPECT_EQ(seen, (std::vector<std::string>{"a1x", "b1x"}));
}

TEST(EventTest, SubscriptionDisconnectsWhenResetOrDestroyed) {
  Event<> e;
  int calls = 0;
  {
    Subscription s = e.Subscribe([&] { ++calls; });
    e.Invoke();
  }
  e.Invoke();
  Subscription moved;
  {
    Subscription s = e.Subscribe([&] { ++calls; });
    // The connection moves with the subscription, so the end of s no longer removes the handler;
    // it runs once more, until Reset.
    moved = std::move(s);
  }
  e.Invoke();
  moved.Reset();
  e.Invoke();
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(e.HasSubscribers());
}

TEST(EventTest, HandlerMayRemoveItselfAndOthersDuringInvoke) {
  Event<> e;
  std::vector<int> order;
  // Declared ahead and captured by reference, because the first handler needs ids that Add returns
  // only later.
  Event<>::Id first = 0, third = 0;
  first = e.Add([&] {
    order.push_back(1);
    e.Remove(first);
    e.Remove(third);  // removed before its turn: not called
  });
  e.Add([&] {
    order.push_back(2);
    e.Add([&] { order.push_back(4); });  // added during invoke: runs next time
  });
  third = e.Add([&] { order.push_back(3); });
  e.Invoke();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  order.clear();
  e.Invoke();
  EXPECT_EQ(order, (std::vector<int>{2, 4}));
}

TEST(EventTest, SubscriptionOutlivingItsEventIsHarmless) {
  Subscription s;
  {
    Event<> e;
    s = e.Subscribe([] {});
  }
  s.Reset();
  SUCCEED();
}

}  // namespace
}  // namespace tarn::engine

namespace tarn::engine {
namespace {

TEST(EventTest, ClearDuringInvokeStopsTheRestAndLeavesNoSubscribers) {
  Event<> e;
  int calls = 0;
  e.Add([&] {
    ++calls;
    e.Clear();
  });
  e.Add([&] { ++calls; });
  e.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(e.HasSubscribers());
  e.Add([&] { ++calls; });
  e.Invoke();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, NestedInvokeSeesTheSameLiveHandlers) {
  Event<int> e;
  std::vector<int> seen;
  e.Add([&](int depth) {
    seen.push_back(depth);
    // The inner call runs both handlers before the outer one reaches its second: 0, then 1 and 11,
    // then 10.
    if (depth == 0) e.Invoke(1);
  });
  e.Add([&](int depth) { seen.push_back(10 + depth); });
  e.Invoke(0);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 11, 10}));
}

}  // namespace
}  // namespace tarn::engine
