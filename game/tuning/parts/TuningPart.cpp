/*
 * Keeps two lists of one-shot callbacks, one run when the part is attached to a car and one when
 * it is detached. Activate sets the root before its callbacks run and Deactivate clears it after,
 * so both kinds can reach the car through Root(). Subscriptions hold their list weakly and may
 * outlast the part.
 */
#include "game/tuning/parts/TuningPart.h"

#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/AnotherPartTuning.h"

namespace tarn {

engine::Subscription TuningPart::Keep(const std::shared_ptr<Callbacks>& list, Callback callback) {
  const std::uint64_t id = ++list->nextId;
  list->waiting.push_back({id, std::move(callback)});
  std::weak_ptr<Callbacks> weak = list;
  return engine::Subscription([weak, id] {
    if (auto live = weak.lock())
      std::erase_if(live->waiting, [id](const Waiting& entry) { return entry.id == id; });
  });
}

void TuningPart::RunOnce(Callbacks& list) {
  // The list is emptied first, so a callback that subscribes again waits for the next run and
  // cannot disturb this loop.
  std::vector<Waiting> taken = std::exchange(list.waiting, {});
  for (Waiting& entry : taken)
    if (entry.callback) entry.callback();
}

engine::Subscription TuningPart::OnActivated(Callback callback) {
  if (IsAttached()) {
    if (callback) callback();
    return {};
  }
  return Keep(_activateCallback, std::move(callback));
}

engine::Subscription TuningPart::OnDeactivated(Callback callback) {
  return Keep(_deactivated, std::move(callback));
}

void TuningPart::Activate(CarTuning* root) {
  _root = root;
  const std::shared_ptr<Callbacks> keep = _activateCallback;  // a callback may destroy the part
  RunOnce(*keep);
}

void TuningPart::Deactivate() {
  if (!IsAttached()) return;
  const std::shared_ptr<Callbacks> keep = _deactivated;
  RunOnce(*keep);
  _root = nullptr;
}

void TuningPart::CollectAnotherParts() {
  for (AnotherPartTuning* surface : GetComponentsInChildren<AnotherPartTuning>(true)) surface->SetPart(this);
}

}  // namespace tarn
