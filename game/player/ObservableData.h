#pragma once

#include <concepts>
#include <utility>

#include "engine/core/Event.h"
#include "game/player/IObservable.h"

namespace tarn {

namespace observable_detail {

// Value equality when the type defines it; otherwise the same object only, as a
// reference type without its own equality compares.
template <class T>
bool SameValue(const T& a, const T& b) {
  if constexpr (std::equality_comparable<T>) {
    return a == b;
  } else {
    return &a == &b;
  }
}

}  // namespace observable_detail

// One value that tells its subscribers when it changes.
template <class T>
class ObservableData : public IObservable<const T&> {
 public:
  using typename IObservable<const T&>::Handler;
  using typename IObservable<const T&>::Id;

  ObservableData() = default;
  explicit ObservableData(T initialValue) : _data(std::move(initialValue)) {}
  ObservableData(const ObservableData&) = delete;
  ObservableData& operator=(const ObservableData&) = delete;

  const T& Data() const { return _data; }

  // Writing an equal value is not a change: nothing is stored or raised.
  void SetData(const T& value) {
    if (observable_detail::SameValue(value, _data)) return;
    _data = value;
    if (OnChanged.HasSubscribers()) OnChanged.Invoke(_data);
  }

  Id SubscribeOnChanged(Handler handler) override { return OnChanged.Add(std::move(handler)); }
  void UnsubscribeOnChanged(Id id) override { OnChanged.Remove(id); }

  // Raised after the value has been stored, with the new value.
  engine::Event<const T&> OnChanged;

 private:
  T _data{};
};

}  // namespace tarn
