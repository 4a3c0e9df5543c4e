#pragma once

// A growable array list that keeps no order: a removal fills the hole with the last
// element, so it costs the same wherever it happens. The casters' registration lists
// use it, being added to and removed from as components are enabled and disabled.
// Storage grows by doubling and is never shrunk except by Clear, so a list that has
// reached its size allocates nothing more. Every access checks the storage bounds and
// throws std::out_of_range outside them; within them, a slot past Count holds the
// default value once freed.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <locale>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarn::Vistel {

template <class T>
class UnorderedList {
 public:
  // Walks slots 0 upwards while the slot is below the list's Count, read at every step:
  // a change during the walk is not detected, as with the list this one stands for.
  template <class List, class Value>
  class Walker {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    Walker() = default;
    Walker(List* list, int index) : list_(list), index_(index) {}
    reference operator*() const { return (*list_)[index_]; }
    pointer operator->() const { return &(*list_)[index_]; }
    Walker& operator++() {
      ++index_;
      return *this;
    }
    Walker operator++(int) {
      Walker before = *this;
      ++index_;
      return before;
    }
    // Any walker past the current Count equals the end.
    bool operator==(const Walker& other) const {
      return Done() == other.Done() && (Done() || index_ == other.index_);
    }

   private:
    bool Done() const { return list_ == nullptr || index_ >= list_->Count(); }
    List* list_ = nullptr;
    int index_ = 0;
  };
  using iterator = Walker<UnorderedList, T>;
  using const_iterator = Walker<const UnorderedList, const T>;

  UnorderedList() : UnorderedList(4) {}
  // A negative capacity counts as 0.
  explicit UnorderedList(int capacity) : m_capacity(std::max(capacity, 0)) {
    m_array.resize(static_cast<std::size_t>(m_capacity));
  }
  // Exactly as many slots as items, copied in order.
  template <class Range>
  static UnorderedList FromCollection(const Range& items) {
    int count = 0;
    for ([[maybe_unused]] const auto& item : items) ++count;
    UnorderedList list(count);
    for (const auto& item : items) list.m_array[static_cast<std::size_t>(list.m_count++)] = item;
    return list;
  }

  int Count() const { return m_count; }
  int Capacity() const { return m_capacity; }
  // New storage of the new size (a negative one counts as 0) when it differs; the
  // first slots that fit are kept.
  void SetCapacity(int capacity) {
    capacity = std::max(capacity, 0);
    if (capacity == m_capacity) return;
    Resize(capacity);
    m_count = std::min(m_count, capacity);
  }
  static constexpr bool IsReadOnly() { return false; }
  static constexpr bool IsSynchronized() { return false; }

  // The storage slot at `index`; the caller keeps it below Count.
  T& operator[](int index) { return m_array[Slot(index)]; }
  const T& operator[](int index) const { return m_array[Slot(index)]; }

  void Add(const T& item) {
    if (m_capacity == 0) {
      Resize(2);
    } else if (m_count == m_capacity) {
      Resize(m_capacity * 2);
    }
    m_array[static_cast<std::size_t>(m_count++)] = item;
  }
  void Clear() {
    m_array = std::vector<T>();
    m_count = 0;
    m_capacity = 0;
  }
  // Empties the list and keeps its storage.
  void ClearWithoutRescale() {
    std::fill(m_array.begin(), m_array.begin() + m_count, T{});
    m_count = 0;
  }
  bool Contains(const T& item) const { return IndexOf(item) >= 0; }
  int IndexOf(const T& item) const {
    for (int i = 0; i < m_count; ++i)
      if (m_array[static_cast<std::size_t>(i)] == item) return i;
    return -1;
  }
  bool Remove(const T& item) {
    const int index = IndexOf(item);
    if (index < 0) return false;
    RemoveAtUnsafe(index);
    return true;
  }
  void RemoveAt(int index) {
    if (index < 0 || index >= m_count) throw std::out_of_range("index");
    RemoveAtUnsafe(index);
  }
  // The last element moves into the hole. Outside the storage, or on an empty list,
  // throws std::out_of_range.
  void RemoveAtUnsafe(int index) {
    const std::size_t hole = Slot(index);
    if (m_count <= 0) throw std::out_of_range("index");
    const std::size_t last = static_cast<std::size_t>(--m_count);
    if (hole != last) m_array[hole] = std::move(m_array[last]);
    m_array[last] = T{};
  }
  // The element at `index` moves to the end and `item` takes its slot; at Count the
  // item simply goes to the end. Past Count throws std::out_of_range.
  void Insert(int index, const T& item) {
    if (index < 0 || index > m_count) throw std::out_of_range("index");
    if (index == m_count) {
      Add(item);
      return;
    }
    T moved = m_array[static_cast<std::size_t>(index)];  // Add may move the storage
    Add(moved);
    m_array[static_cast<std::size_t>(index)] = item;
  }
  std::vector<T> ToArray() const { return {m_array.begin(), m_array.begin() + m_count}; }
  // Copies the elements into `array` from `index`; throws std::out_of_range when they
  // do not fit.
  void CopyTo(std::span<T> array, int index) const {
    if (index < 0 || static_cast<std::size_t>(index) + static_cast<std::size_t>(m_count) > array.size())
      throw std::out_of_range("index");
    std::copy(m_array.begin(), m_array.begin() + m_count, array.begin() + index);
  }
  // "[1, 2]"; "[]" when empty. Elements are written as the stream writes them, in the
  // invariant culture.
  std::string ToEntriesString() const {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << '[';
    for (int i = 0; i < m_count; ++i) {
      if (i > 0) out << ", ";
      out << m_array[static_cast<std::size_t>(i)];
    }
    out << ']';
    return out.str();
  }

  iterator begin() { return {this, 0}; }
  iterator end() { return {}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {}; }

 private:
  std::size_t Slot(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_array.size()) throw std::out_of_range("index");
    return static_cast<std::size_t>(index);
  }
  void Resize(int capacity) {
    std::vector<T> grown(static_cast<std::size_t>(capacity));
    const auto kept = static_cast<std::size_t>(std::min(capacity, m_capacity));
    std::move(m_array.begin(), m_array.begin() + static_cast<std::ptrdiff_t>(std::min(kept, m_array.size())),
              grown.begin());
    m_array = std::move(grown);
    m_capacity = capacity;
  }

  std::vector<T> m_array;  // the storage: m_capacity slots
  int m_count = 0;
  int m_capacity = 0;
};

}  // namespace tarn::Vistel
