/*
 * Checks when the observable value and the observable list raise OnChanged, and what a subscriber
 * sees at that moment. The value holder compares the new value with the current one and calls its
 * subscribers after storing it; the list wrapper changes the vector it refers to and then hands
 * over that same vector. The tests record the calls in local variables captured by the callbacks
 * and compare them after a series of changes. The last test subscribes through the shared
 * interface, where an id takes the place of the subscription object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/player/ObservableData.h"
#include "game/player/ObservableList.h"

namespace tarn {
namespace {

// ---- ObservableData -------------------------------------------------------------

TEST(ObservableDataTests, OnlyRealChangesAreRaised) {
  ObservableData<int> data(3);
  std::vector<int> seen;
  auto sub = data.OnChanged.Subscribe([&seen](const int& v) { seen.push_back(v); });
  // Starting from 3, the calls 3, 5, 5, 3 hold two changes: 3 to 5, and 5 back to 3. The
  // comparison is with the current value, so a return to an earlier value counts.
  data.SetData(3);
  data.SetData(5);
  data.SetData(5);
  data.SetData(3);
  EXPECT_EQ(seen, (std::vector<int>{5, 3}));
  EXPECT_EQ(data.Data(), 3);
}

TEST(ObservableDataTests, ChangesWithoutSubscribersAreStoredSilently) {
  ObservableData<std::string> data("a");
  data.SetData("b");
  std::vector<std::string> seen;
  auto sub = data.OnChanged.Subscribe([&](const std::string& v) {
    EXPECT_EQ(data.Data(), v);  // already stored when raised
    seen.push_back(v);
  });
  // Raises nothing only because the earlier change from a to b was stored while nobody listened.
  data.SetData("b");
  data.SetData("c");
  EXPECT_EQ(seen, (std::vector<std::string>{"c"}));
}

TEST(ObservableDataTests, SubscribersRunInOrderAndMayLeave) {
  ObservableData<int> data;
  std::vector<std::string> calls;
  // Declared ahead of its callback, which captures it by reference and ends the subscription from
  // inside its own call.
  engine::Subscription second;
  auto first = data.OnChanged.Subscribe([&](const int&) { calls.emplace_back("first"); });
  second = data.OnChanged.Subscribe([&](const int&) {
    calls.emplace_back("second");
    second.Reset();
  });
  // This call reaches both subscribers in subscription order. The second one leaves while it runs,
  // so the next call adds only another "first".
  data.SetData(1);
  data.SetData(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first"}));
}

// Has no operator==, so two separate objects cannot be compared by content.
struct NoEquality {
  int value = 0;
};

TEST(ObservableDataTests, EqualityFallsBackToIdentity) {
  // Pointers and shared pointers compare by identity; two nulls are equal.
  ObservableData<std::shared_ptr<int>> shared;
  int raised = 0;
  auto sub = shared.OnChanged.Subscribe([&](const std::shared_ptr<int>&) { ++raised; });
  // The holder starts with a null pointer, so null over null is no change.
  shared.SetData(nullptr);
  EXPECT_EQ(raised, 0);
  auto one = std::make_shared<int>(1);
  shared.SetData(one);
  shared.SetData(one);
  // A second allocation with the same content is a different pointer. It raises the count to 2,
  // after the first store of one.
  shared.SetData(std::make_shared<int>(1));
  EXPECT_EQ(raised, 2);

  // A type without its own equality: only the very same object counts as equal.
  ObservableData<NoEquality> plain;
  int plainRaised = 0;
  auto plainSub = plain.OnChanged.Subscribe([&](const NoEquality&) { ++plainRaised; });
  // Hands the stored object itself back, so old and new are the same object.
  plain.SetData(plain.Data());
  EXPECT_EQ(plainRaised, 0);
  // The value is 0 as before, but this is a separate temporary and therefore a change.
  plain.SetData(NoEquality{0});
  EXPECT_EQ(plainRaised, 1);
}

// ---- ObservableList ---------------------------------------------------------------

struct ListCase {
  const char* name;
  std::function<void(ObservableList<int>&)> op;
  // Expected content both inside the callback and after the operation.
  std::vector<int> after;
  int events;
};

TEST(ObservableListTests, EveryChangeThroughTheWrapperIsRaisedOnce) {
  // Each case starts from 1, 2, 3. Insert accepts an index equal to the count, so 3 appends and 4
  // throws, while Set and RemoveAt already throw at 3. A refused call must leave the vector
  // untouched and raise nothing.
  const ListCase cases[] = {
      {"Set", [](auto& l) { l.Set(1, 9); }, {1, 9, 3}, 1},
      {"Insert", [](auto& l) { l.Insert(3, 4); }, {1, 2, 3, 4}, 1},
      {"RemoveAt", [](auto& l) { l.RemoveAt(0); }, {2, 3}, 1},
      {"Add", [](auto& l) { l.Add(7); }, {1, 2, 3, 7}, 1},
      {"Clear", [](auto& l) { l.Clear(); }, {}, 1},
      {"Remove present", [](auto& l) { EXPECT_TRUE(l.Remove(2)); }, {1, 3}, 1},
      {"Remove absent", [](auto& l) { EXPECT_FALSE(l.Remove(5)); }, {1, 2, 3}, 0},
      {"reads",
       [](auto& l) {
         EXPECT_EQ(l[2], 3);
         EXPECT_EQ(l.IndexOf(2), 1);
         EXPECT_EQ(l.IndexOf(8), -1);
         EXPECT_TRUE(l.Contains(3));
         EXPECT_EQ(l.Count(), 3);
         EXPECT_FALSE(l.IsReadOnly());
         int sum = 0;
         for (int v : l) sum += v;
         EXPECT_EQ(sum, 6);
         int copy[5] = {};
         // The elements land at indexes 2, 3 and 4, so the last slot of the array holds 3.
         l.CopyTo(copy, 2);
         EXPECT_EQ(copy[4], 3);
       },
       {1, 2, 3},
       0},
      {"Set out of range", [](auto& l) { EXPECT_THROW(l.Set(3, 0), std::out_of_range); }, {1, 2, 3}, 0},
      {"Insert out of range", [](auto& l) { EXPECT_THROW(l.Insert(4, 0), std::out_of_range); }, {1, 2, 3}, 0},
      {"RemoveAt out of range",
       [](auto& l) { EXPECT_THROW(l.RemoveAt(3), std::out_of_range); },
       {1, 2, 3},
       0},
      {"CopyTo too small",
       [](auto& l) {
         // Three elements from index 1 need indexes 1 to 3, one more than this array has.
         int copy[3] = {};
         EXPECT_THROW(l.CopyTo(copy, 1), std::out_of_range);
       },
       {1, 2, 3},
       0},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Must outlive the wrapper, which refers to this vector and does not copy it.
    std::vector<int> backing{1, 2, 3};
    ObservableList<int> list(backing);
    int events = 0;
    auto sub = list.OnChanged.Subscribe([&](std::vector<int>& changed) {
      ++events;
      EXPECT_EQ(&changed, &backing);  // the wrapped list itself, already changed
      EXPECT_EQ(changed, c.after);
    });
    c.op(list);
    // Repeats the check made in the callback, because cases with no event never run the callback.
    EXPECT_EQ(backing, c.after);
    EXPECT_EQ(events, c.events);
  }
}

TEST(ObservableListTests, ClearOfAnEmptyListStillRaises) {
  ObservableList<std::string> list;
  int events = 0;
  auto sub = list.OnChanged.Subscribe([&](std::vector<std::string>&) { ++events; });
  // Clear raises even when there was nothing to remove, unlike Remove with an absent value.
  list.Clear();
  EXPECT_EQ(events, 1);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ObservableListTests, DirectChangesToTheWrappedListRaiseNothing) {
  std::vector<int> backing;
  ObservableList<int> list(backing);
  int events = 0;
  auto sub = list.OnChanged.Subscribe([&](std::vector<int>&) { ++events; });
  backing.push_back(1);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(list.Count(), 1);  // no copy: the wrapper sees the change
  list.Add(2);
  EXPECT_EQ(events, 1);
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

TEST(ObservableInterfaceTest, SubscribersThroughTheInterfaceSeeChangesUntilTheyLeave) {
  ObservableData<int> data(1);
  ObservableList<int> list;
  // The interface is used only to subscribe and leave; the changes below go through the concrete
  // objects.
  IObservable<const int&>& observedData = data;
  IObservable<std::vector<int>&>& observedList = list;
  int lastValue = 0;
  std::size_t lastSize = 0;
  const auto dataId = observedData.SubscribeOnChanged([&](const int& v) { lastValue = v; });
  const auto listId = observedList.SubscribeOnChanged([&](std::vector<int>& l) { lastSize = l.size(); });
  data.SetData(2);
  list.Add(7);
  EXPECT_EQ(lastValue, 2);
  EXPECT_EQ(lastSize, 1u);
  // Each id goes back to the object that issued it. The later changes to 3 and to two elements
  // must then leave the recorded 2 and 1 alone.
  observedData.UnsubscribeOnChanged(dataId);
  observedList.UnsubscribeOnChanged(listId);
  data.SetData(3);
  list.Add(8);
  EXPECT_EQ(lastValue, 2);
  EXPECT_EQ(lastSize, 1u);
}

}  // namespace
}  // namespace tarn
