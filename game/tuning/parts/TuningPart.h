#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn {

class CarTuning;

// The root of a spawned tuning part (a part's or a view's object template). Small
// components on the part hook themselves to the car through OnActivated and
// OnDeactivated; each callback runs at most once per attach.
class TuningPart : public engine::Component {
 public:
  using Callback = std::function<void()>;

  // Runs `callback` at once when the part is attached; else keeps it until Activate.
  // Resetting the subscription removes a callback that still waits.
  [[nodiscard]] engine::Subscription OnActivated(Callback callback);
  // Subscribers run once at the next Deactivate, which empties the list.
  [[nodiscard]] engine::Subscription OnDeactivated(Callback callback);

  void Activate(CarTuning* root);
  void Deactivate();

  // Authoring: every skin surface under the part belongs to it.
  void CollectAnotherParts();

  CarTuning* Root() const { return _root.Get(); }
  bool IsAttached() const { return _root.Get() != nullptr; }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  struct Waiting {
    std::uint64_t id;
    Callback callback;
  };
  struct Callbacks {
    std::uint64_t nextId = 0;
    std::vector<Waiting> waiting;
  };

  static engine::Subscription Keep(const std::shared_ptr<Callbacks>& list, Callback callback);
  // Empties the list, then runs what it held.
  static void RunOnce(Callbacks& list);

  std::shared_ptr<Callbacks> _activateCallback = std::make_shared<Callbacks>();
  std::shared_ptr<Callbacks> _deactivated = std::make_shared<Callbacks>();
  engine::Ref<CarTuning> _root;
};

}  // namespace tarn
