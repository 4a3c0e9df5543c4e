#pragma once

// A road piece's spawner of collectibles. It deals the kinds of its configuration over
// the piece's spawn points by share, re-deals them when the road is shifted back, and
// counts what the player collects. In the event modes a pick-up is also a bonus on the
// quest bus; the patrol turns that off and listens to the spawner's own event.

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/json/Fields.h"
#include "game/events/room/EventItemSpawnPoint.h"
#include "game/events/room/ItemSpawnPointInfo.h"
#include "game/events/room/PickUpItem.h"

namespace tarn {

class Linker;

// One kind of item in a generation configuration.
struct ItemSpawnData {
  std::string PrefabPath;       // resource path of the item's template
  float PoolPersentage = 0.0f;  // the kind's share of a piece's points (0.25 = a quarter)
  TARN_FIELDS(PrefabPath, PoolPersentage)

  bool operator==(const ItemSpawnData&) const = default;
};

// How a spawner fills its piece: the kinds in dealing order (at least one) and how
// many points are skipped after each used one.
struct EventItemsGenerationConfig {
  int skipPoints = 0;
  std::vector<ItemSpawnData> pickUpItems;
  TARN_FIELDS(skipPoints, pickUpItems)

  EventItemsGenerationConfig() = default;
  EventItemsGenerationConfig(std::vector<ItemSpawnData> items, int skip)
      : skipPoints(skip), pickUpItems(std::move(items)) {}
  bool operator==(const EventItemsGenerationConfig&) const = default;
};

// A spawn point in one form, whatever its source; its item position is drawn once.
struct UnifiedPoint {
  engine::Ref<engine::Transform> Holder;
  float Z = 0.0f;  // m along the road, local
  glm::vec3 CalculatedLocalPos{0.0f};
};

class EventItemSpawner : public engine::Component {
 public:
  // Raised once per counted pick-up.
  engine::Event<PickUpItem*> OnItemPickedUp;

  std::vector<ItemSpawnPointInfo> _spawnPositions;                      // rows; preferred
  std::vector<engine::Ref<EventItemSpawnPoint>> _availableSpawnPoints;  // used without rows

  // The items a quota gives a kind: the last kind takes what is left, the others
  // their share of all points, rounded half to even.
  static int TargetItemNumber(float share, int kindIndex, int kindCount, int spawnedSoFar, int totalPoints);

  // The event modes' spawn, run inside the caller's routine: forwards pick-ups to the
  // quest bus, every point used.
  engine::Task<> Init(std::vector<ItemSpawnData> pickUpItems);
  // The patrol's spawn, run on the spawner itself: no forwarding to the quest bus.
  // `onComplete` (may be empty) runs once the items are placed.
  void Activate(const EventItemsGenerationConfig& config, std::function<void()> onComplete);
  // Stops counting; the items stay where they are.
  void Deactivate();
  // Re-deals the existing items over the points.
  void ResetItem();

  const std::vector<engine::Ref<PickUpItem>>& SpawnItems() const { return _spawnItems; }
  int CollectedCount() const { return _count; }
  bool IsActive() const { return _isActive; }
  static tarn::Linker* Linker();

  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Task<> SpawnRoutine(std::function<void()> onComplete);
  const std::vector<UnifiedPoint>& GetPoints();
  void Place(PickUpItem& item, const UnifiedPoint& point, const glm::vec3& localPos);
  void OnPickUp(PickUpItem* item);
  void Unsubscribe();

  std::vector<engine::Ref<PickUpItem>> _spawnItems;
  int _count = 0;
  bool _isActive = false;
  bool _sendPickupEventsToEventBus = false;
  EventItemsGenerationConfig _currentConfig;
  std::vector<UnifiedPoint> _cachedPoints;
  bool _pointsBuilt = false;
  engine::Coroutine _activationRoutine;
  std::vector<engine::Subscription> _itemSubscriptions;
};

}  // namespace tarn
