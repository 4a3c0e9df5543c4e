#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/json/Fields.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn {

// pending: the event room, which brings the spawner's dealing; until then a stand-in
// One kind of item a spawner deals and its share of the spawn points.
struct ItemSpawnData {
  std::string PrefabPath;
  float PoolPersentage = 0;  // fraction of a piece's spawn points
  TARN_FIELDS(PrefabPath, PoolPersentage)
};

// What a road piece's spawner deals out: the pick-up kinds and how many.
// pending: the event room, which authors the generation records
struct EventItemsGenerationConfig {};

// One pick-up on the road; its kind says what collecting it counts for.
class PickUpItem : public engine::Component {
 public:
  BonusType bonusType = BonusType::None;
  bool WantsFrameCallbacks() const override { return false; }
};

// A road piece's spawner of event pick-ups and the record of one of its spawn points.
// Declared for the road pieces, their spawn-point helper and the patrol's pick-ups.
class EventItemSpawner : public engine::Component {
 public:
  // Raised when the player collects one of the piece's pick-ups.
  engine::Event<PickUpItem*> OnItemPickedUp;

  // pending: the event room, which deals the pick-ups over the spawn points
  void Activate(const EventItemsGenerationConfig& config, const std::function<void()>& onComplete) {
    _active = true;
    if (onComplete) onComplete();
  }
  // pending: the event room, which takes the pick-ups off the road
  void Deactivate() { _active = false; }
  // pending: the event room, which re-deals the pick-ups
  void ResetItem() {}
  bool IsActive() const { return _active; }
  // pending: the event room, which deals the pick-ups and counts them itself
  engine::Task<> Init(std::vector<ItemSpawnData> pickUpItems) {
    _active = true;
    co_return;
  }
  int CollectedCount() const { return _count; }
  // pending: the event room, whose pick-ups call it from their trigger
  void CountPickUp(PickUpItem* item) {
    if (!_active) return;
    ++_count;
    OnItemPickedUp.Invoke(item);
  }

  bool WantsFrameCallbacks() const override { return false; }

 private:
  bool _active = false;
  int _count = 0;
};

class EventItemSpawnPoint : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
