#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "game/player/IObservable.h"

namespace tarn {

// A list wrapper that raises OnChanged after every change made through it. It keeps
// no copy: the handlers receive the wrapped list itself, already changed. Changes
// made on the wrapped list directly raise nothing.
template <class T>
class ObservableList : public IObservableList<T, std::vector<T>> {
 public:
  using List = std::vector<T>;
  using Handler = typename IObservable<List&>::Handler;
  using Id = typename IObservable<List&>::Id;
  using const_iterator = typename List::const_iterator;

  // Wraps a new empty list.
  ObservableList() : owned_(std::make_unique<List>()), _list(owned_.get()) {}
  // Wraps `list`, which must outlive the wrapper.
  explicit ObservableList(List& list) : _list(&list) {}
  ObservableList(const ObservableList&) = delete;
  ObservableList& operator=(const ObservableList&) = delete;

  // Out-of-range indexes throw std::out_of_range before anything changes.
  const T& operator[](std::size_t index) const { return _list->at(index); }
  void Set(std::size_t index, T value) {
    _list->at(index) = std::move(value);
    InvokeNotify();
  }

  int IndexOf(const T& item) const requires std::equality_comparable<T> {
    const auto it = std::find(_list->begin(), _list->end(), item);
    return it == _list->end() ? -1 : static_cast<int>(it - _list->begin());
  }

  void Insert(std::size_t index, T item) {
    if (index > _list->size()) throw std::out_of_range("ObservableList::Insert: index out of range");
    _list->insert(_list->begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    InvokeNotify();
  }

  void RemoveAt(std::size_t index) {
    if (index >= _list->size()) throw std::out_of_range("ObservableList::RemoveAt: index out of range");
    _list->erase(_list->begin() + static_cast<std::ptrdiff_t>(index));
    InvokeNotify();
  }

  int Count() const { return static_cast<int>(_list->size()); }
  bool IsReadOnly() const { return false; }

  void Add(T item) {
    _list->push_back(std::move(item));
    InvokeNotify();
  }

  // Raises OnChanged even when the list was already empty.
  void Clear() {
    _list->clear();
    InvokeNotify();
  }

  bool Contains(const T& item) const requires std::equality_comparable<T> {
    return std::find(_list->begin(), _list->end(), item) != _list->end();
  }

  // Throws std::out_of_range when `array` has no room for every element from
  // `arrayIndex` on.
  void CopyTo(std::span<T> array, std::size_t arrayIndex) const {
    if (arrayIndex > array.size() || array.size() - arrayIndex < _list->size())
      throw std::out_of_range("ObservableList::CopyTo: destination too small");
    std::copy(_list->begin(), _list->end(), array.begin() + static_cast<std::ptrdiff_t>(arrayIndex));
  }

  // Removes the first equal element; raises OnChanged only when one was removed.
  bool Remove(const T& item) requires std::equality_comparable<T> {
    const auto it = std::find(_list->begin(), _list->end(), item);
    if (it == _list->end()) return false;
    _list->erase(it);
    InvokeNotify();
    return true;
  }

  const_iterator begin() const { return _list->cbegin(); }
  const_iterator end() const { return _list->cend(); }

  // The wrapped list, for reading.
  const List& list() const { return *_list; }

  Id SubscribeOnChanged(Handler handler) override { return OnChanged.Add(std::move(handler)); }
  void UnsubscribeOnChanged(Id id) override { OnChanged.Remove(id); }

  engine::Event<List&> OnChanged;

 private:
  void InvokeNotify() {
    if (OnChanged.HasSubscribers()) OnChanged.Invoke(*_list);
  }

  std::unique_ptr<List> owned_;
  List* _list;
};

}  // namespace tarn
