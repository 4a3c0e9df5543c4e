#pragma once

// In-place quick sort (Lomuto partition, the last slot as pivot), allocation-free; the
// casters sort their hits with it every cast. Not stable. A comparer is any object
// with `int Compare(const T&, const T&) const` giving the sign of a - b; without one
// the elements' own `<` orders them. Ranges outside the array throw std::out_of_range.

#include <algorithm>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <utility>

namespace tarn::Vistel::Shared {

struct ArrayUtils {
  template <class T>
  struct NaturalOrder {
    int Compare(const T& a, const T& b) const { return a < b ? -1 : (b < a ? 1 : 0); }
  };

  template <class T>
  static void QuickSort(std::span<T> array) {
    QuickSort(array, NaturalOrder<T>{});
  }
  template <class T, class Comparer>
  static void QuickSort(std::span<T> array, const Comparer& comparer) {
    if (array.size() <= 1) return;
    QuickSort(array, 0, static_cast<int>(array.size()) - 1, comparer);
  }
  template <class T>
  static void QuickSort(std::span<T> array, int left, int right) {
    QuickSort(array, left, right, NaturalOrder<T>{});
  }
  // Sorts slots left to right inclusive.
  template <class T, class Comparer>
  static void QuickSort(std::span<T> array, int left, int right, const Comparer& comparer) {
    if (left >= right) return;
    CheckRange(array, left, right);
    // Recurse into the smaller part and loop on the larger, so the stack stays
    // logarithmic even on sorted input.
    while (left < right) {
      const int pivot = Partition(array, left, right, comparer);
      if (pivot - left < right - pivot) {
        QuickSort(array, left, pivot - 1, comparer);
        left = pivot + 1;
      } else {
        QuickSort(array, pivot + 1, right, comparer);
        right = pivot - 1;
      }
    }
  }

  template <class T>
  static int Partition(std::span<T> array, int left, int right) {
    return Partition(array, left, right, NaturalOrder<T>{});
  }
  // Every element not above the pivot (slot `right`) goes to the lower part; the pivot
  // lands just after it, and that slot is returned.
  template <class T, class Comparer>
  static int Partition(std::span<T> array, int left, int right, const Comparer& comparer) {
    CheckRange(array, left, right);
    int lower = left - 1;
    for (int j = left; j < right; ++j) {
      if (comparer.Compare(array[static_cast<std::size_t>(j)], array[static_cast<std::size_t>(right)]) <= 0)
        Swap(array, ++lower, j);
    }
    Swap(array, lower + 1, right);
    return lower + 1;
  }

  template <class T>
  static void Swap(std::span<T> array, int i, int j) {
    CheckRange(array, std::min(i, j), std::max(i, j));
    std::swap(array[static_cast<std::size_t>(i)], array[static_cast<std::size_t>(j)]);
  }

 private:
  template <class T>
  static void CheckRange(std::span<T> array, int left, int right) {
    if (left < 0 || right < left || static_cast<std::size_t>(right) >= array.size())
      throw std::out_of_range("ArrayUtils: range outside the array");
  }
};

}  // namespace tarn::Vistel::Shared
