/*
 * Checks a growable list that gives up element order for cheap removal and insertion, and the
 * sorting helpers used on plain spans. Removing fills the hole with the last element, and
 * inserting sends the displaced element to the end, so the expected sequences are often reordered.
 * Count and Capacity are separate limits: some calls check an index against the elements in use,
 * others only against the storage. The sort tests compare a caller's comparer with the default
 * order and cover sorting part of a span.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/traffic/sensors/ArrayUtils.h"
#include "game/traffic/sensors/UnorderedList.h"

namespace tarn::Vistel {
namespace {

// The vector gives FromCollection a collection to copy from, and the list starts with the items in
// the order written.
UnorderedList<std::string> Of(std::initializer_list<std::string> items) {
  return UnorderedList<std::string>::FromCollection(std::vector<std::string>(items));
}

std::vector<std::string> Walk(const UnorderedList<std::string>& list) {
  std::vector<std::string> out;
  for (const std::string& item : list) out.push_back(item);
  return out;
}

TEST(UnorderedListTest, GrowsByDoublingFromTwo) {
  struct Case {
    int capacity;
    int adds;
    int expected;
  };
  // A capacity of 0 or less starts with no storage, and the first Add makes it 2. After that a
  // full list doubles: from 2, five adds go through 4 to 8. Four adds into 4 just fit and leave
  // the capacity alone.
  for (const Case c :
       {Case{0, 1, 2}, Case{-3, 1, 2}, Case{4, 4, 4}, Case{4, 5, 8}, Case{1, 2, 2}, Case{2, 5, 8}}) {
    UnorderedList<int> list(c.capacity);
    EXPECT_GE(list.Capacity(), 0);
    for (int i = 0; i < c.adds; ++i) list.Add(i);
    EXPECT_EQ(list.Capacity(), c.expected) << c.capacity << " + " << c.adds;
    EXPECT_EQ(list.Count(), c.adds);
    for (int i = 0; i < c.adds; ++i) EXPECT_EQ(list[i], i);
  }
  EXPECT_EQ(UnorderedList<int>().Capacity(), 4);
}

TEST(UnorderedListTest, RemovalAndInsertionMoveTheLastElement) {
  struct Case {
    const char* what;
    std::vector<std::string> (*run)();
    std::vector<std::string> expected;
  };
  const std::array<Case, 6> cases{{
      {"remove the first",
       [] {
         auto l = Of({"a", "b", "c"});
         // The last element "c" drops into slot 0 and "b" stays where it was, so nothing is
         // shifted.
         l.RemoveAt(0);
         return Walk(l);
       },
       {"c", "b"}},
      {"remove the last",
       [] {
         auto l = Of({"a", "b", "c"});
         l.RemoveAt(2);
         return Walk(l);
       },
       {"a", "b"}},
      {"remove by value",
       [] {
         auto l = Of({"a", "b", "a"});
         // Only one of the two equal elements leaves. The result is "a", "b" whichever it is,
         // because the last "a" would refill slot 0.
         l.Remove("a");
         return Walk(l);
       },
       {"a", "b"}},
      {"insert at 0",
       [] {
         auto l = Of({"a", "b"});
         // The displaced "a" goes to the end, not to slot 1.
         l.Insert(0, "x");
         return Walk(l);
       },
       {"x", "b", "a"}},
      {"insert at Count",
       [] {
         auto l = Of({"a", "b"});
         l.Insert(2, "x");
         return Walk(l);
       },
       {"a", "b", "x"}},
      {"shrink the capacity",
       [] {
         auto l = Of({"a", "b", "c"});
         // A capacity below the count drops the elements that no longer fit.
         l.SetCapacity(2);
         return Walk(l);
       },
       {"a", "b"}},
  }};
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST(UnorderedListTest, FreedSlotsHoldTheDefaultAndOutsideTheStorageThrows) {
  auto list = Of({"a", "b", "c"});
  list.SetCapacity(4);
  // "c" moves into slot 0 and slot 2 is reset, leaving two elements in four slots. Indexing
  // accepts slots 0 to 3, while Insert and RemoveAt go by the count of 2.
  list.RemoveAtUnsafe(0);
  EXPECT_EQ(list[2], "");  // the freed slot, still inside the storage
  EXPECT_THROW(list[4], std::out_of_range);
  EXPECT_THROW(list[-1], std::out_of_range);
  EXPECT_THROW(list.RemoveAtUnsafe(4), std::out_of_range);
  EXPECT_THROW(list.Insert(3, "x"), std::out_of_range);
  try {
    list.RemoveAt(2);
    FAIL() << "RemoveAt past Count must throw";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "index");
  }
  std::array<std::string, 2> target;
  // Two elements starting at slot 1 would need three slots, and the target has two.
  EXPECT_THROW(list.CopyTo(target, 1), std::out_of_range);
  list.CopyTo(target, 0);
  EXPECT_EQ(target[0], "c");
  EXPECT_FALSE(list.Remove("zz"));

  UnorderedList<int> empty(2);
  // Slot 0 lies inside the storage, but with nothing to remove the call must throw, or the count
  // would go below zero.
  EXPECT_THROW(empty.RemoveAtUnsafe(0), std::out_of_range);
  EXPECT_EQ(empty.Count(), 0);
}

TEST(UnorderedListTest, ClearsTextAndSearch) {
  UnorderedList<int> list(4);
  EXPECT_EQ(list.ToEntriesString(), "[]");
  list.Add(1);
  list.Add(2);
  EXPECT_EQ(list.ToEntriesString(), "[1, 2]");
  EXPECT_EQ(list.IndexOf(2), 1);
  EXPECT_EQ(list.IndexOf(3), -1);
  EXPECT_TRUE(list.Contains(1));
  EXPECT_EQ(list.ToArray(), (std::vector<int>{1, 2}));
  // This clear keeps the storage and resets its slots to 0. Clear() gives the storage up, so even
  // slot 0 is out of range and the next Add starts again at 2.
  list.ClearWithoutRescale();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 4);
  EXPECT_EQ(list[1], 0);
  list.Add(5);
  list.Clear();
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_THROW(list[0], std::out_of_range);
  list.Add(7);
  EXPECT_EQ(list.Capacity(), 2);
}

TEST(UnorderedListTest, AWalkReadsTheCountAtEveryStep) {
  UnorderedList<int> list = UnorderedList<int>::FromCollection(std::vector<int>{1, 2, 3, 4});
  EXPECT_EQ(list.Capacity(), 4);
  std::vector<int> seen;
  for (int value : list) {
    seen.push_back(value);
    if (value == 1) list.RemoveAt(0);  // 4 moves into slot 0, the walk goes on at slot 1
  }
  // The removal lowers the count to 3, so the walk ends after slot 2. The 4 is not seen, having
  // moved into a slot already passed.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

struct ByValue {
  // The sort relies on the sign: negative puts a first, zero means equal, positive puts b first.
  int Compare(int a, int b) const { return a < b ? -1 : (a > b ? 1 : 0); }
};

TEST(ArrayUtilsTest, QuickSortsInPlace) {
  struct Case {
    std::vector<int> input;
    std::vector<int> expected;
  };
  for (const Case& c :
       {Case{{3, 1, 2}, {1, 2, 3}}, Case{{7}, {7}}, Case{{}, {}},
        Case{{5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5}}, Case{{2, 2, 1, 2, 1}, {1, 1, 2, 2, 2}}}) {
    std::vector<int> a = c.input;
    Shared::ArrayUtils::QuickSort(std::span<int>(a), ByValue{});
    EXPECT_EQ(a, c.expected);
    std::vector<int> b = c.input;
    Shared::ArrayUtils::QuickSort(std::span<int>(b));
    EXPECT_EQ(b, c.expected);
  }
  std::vector<int> part{9, 3, 1, 2, 0};
  // Both bounds are inclusive: slots 1 to 3 are sorted, and the 9 and 0 around them stay put.
  // Below, a right bound of 5 is past the last slot, 4, and throws.
  Shared::ArrayUtils::QuickSort(std::span<int>(part), 1, 3, ByValue{});
  EXPECT_EQ(part, (std::vector<int>{9, 1, 2, 3, 0}));
  EXPECT_THROW(Shared::ArrayUtils::QuickSort(std::span<int>(part), 2, 5), std::out_of_range);
  // Lomuto around the last slot: the pivot lands after everything not above it.
  std::vector<int> p{4, 1, 5, 2, 3};
  EXPECT_EQ(Shared::ArrayUtils::Partition(std::span<int>(p), 0, 4), 2);
  EXPECT_EQ(p[2], 3);
}

}  // namespace
}  // namespace tarn::Vistel
