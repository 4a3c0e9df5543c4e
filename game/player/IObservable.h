#pragma once

#include <functional>

#include "engine/core/Event.h"

namespace tarn {

// Something that raises OnChanged with an `Arg` after each change: subscribing
// returns the id that unsubscribes again.
template <class Arg>
class IObservable {
 public:
  using Handler = std::function<void(Arg)>;
  using Id = typename engine::Event<Arg>::Id;

  virtual ~IObservable() = default;
  virtual Id SubscribeOnChanged(Handler handler) = 0;
  virtual void UnsubscribeOnChanged(Id id) = 0;
};

// A list that is observable as a whole: the argument is the wrapped list itself.
template <class T, class List>
class IObservableList : public IObservable<List&> {};

}  // namespace tarn
